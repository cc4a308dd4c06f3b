/*
 * Opens a popup menu from a button and closes it again. Activating the button lets on_open_menu
 * supply the content, wraps that in a menu_popup covering the view and adds the popup to the view.
 * A press outside, Escape or a chosen item leads back to close_menu(), which removes it. The popup
 * works out the menu's rect from the context whenever it needs it, using the button's bounds as
 * they were at opening. Items find their popup by walking up the chain of parent contexts.
 */
#include "elements/menu.hpp"

#include "elements/box.hpp"
#include "elements/icon.hpp"
#include "elements/layer.hpp"
#include "elements/scroller.hpp"
#include "elements/theme.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"

#include <algorithm>
#include <cmath>

namespace cycfi::elements {

// The open menu: covers the view so that a click outside the menu closes
// it (and reaches nothing else); the menu itself sits next to its button.
// A menu that does not fit there moves up, staying inside the view; one
// taller than the view gets the view's height and scrolls (bar and keys).
class menu_popup final : public element {
public:
   // The content is shared with the button, so the same elements can be shown again at the next
   // opening; the popup and its scroller are new each time.
   menu_popup(basic_button_menu& owner, element_ptr content, rect button_bounds)
      : owner_(owner.weak_from_this()), button_owner_(&owner), content_(std::move(content)),
        scroller_(share(vscroller(hold(content_)))), button_(button_bounds)
   {}

   rect menu_bounds(context const& ctx) const
   {
      auto l = content_->limits(ctx);
      rect v = ctx.bounds;
      // Content 300 high in a view of 200 gets a height of 200 and scrolls.
      bool scrolls = l.min.y > v.height();
      float h = scrolls ? v.height() : l.min.y;
      // Matches the button's width where the content allows it: limits of 80 to 200 under a button
      // 120 wide give 120.
      float w = std::max(l.min.x, std::min(l.max.x, button_.width()));
      if (scrolls)  // the scroller keeps the items clear of its bar
         w += get_theme().scrollbar_width + 4;
      // std::clamp needs an upper bound no lower than its lower one; capping w here and h above
      // provides that.
      w = std::min(w, v.width());
      float x = button_.left, y = button_.bottom;
      switch (button_owner_->position_) {
         case menu_position::bottom_right:
            x = button_.left;
            y = button_.bottom;
            break;
         case menu_position::bottom_left:
            // The left variants line up the right edges, so the menu extends leftwards from the
            // button.
            x = button_.right - w;
            y = button_.bottom;
            break;
         case menu_position::top_right:
            x = button_.left;
            y = button_.top - h;
            break;
         case menu_position::top_left:
            x = button_.right - w;
            y = button_.top - h;
            break;
      }
      // Keep the menu inside the view.
      x = std::clamp(x, v.left, v.right - w);
      // In a view 600 high, a menu 200 high that would start at 500 starts at 400 and may cover
      // its button.
      y = std::clamp(y, v.top, v.bottom - h);
      return {x, y, x + w, y + h};
   }

   void layout(context const& ctx) override
   {
      scroller_->layout(context(ctx, scroller_.get(), menu_bounds(ctx)));
   }

   void draw(context const& ctx) override
   {
      scroller_->draw(context(ctx, scroller_.get(), menu_bounds(ctx)));
   }

   // Being the hit for every point, the popup receives the events itself and passes them to the
   // scroller with the menu's bounds.
   element* hit_test(context const&, point) override { return this; }
   bool wants_control() const override { return true; }

   bool click(context const& ctx, mouse_button btn) override
   {
      rect mb = menu_bounds(ctx);
      if (btn.down && !mb.includes(btn.pos)) {
         // A press outside closes the menu; the press on the button itself
         // only closes it too (it does not reopen it).
         close(ctx.view);
         return true;
      }
      // The scroller's answer is ignored, so a click on an empty part of the menu is consumed as
      // well.
      scroller_->click(context(ctx, scroller_.get(), mb), btn);
      return true;
   }

   void drag(context const& ctx, mouse_button btn) override
   {
      scroller_->drag(context(ctx, scroller_.get(), menu_bounds(ctx)), btn);
   }

   bool cursor(context const& ctx, point p, cursor_tracking status) override
   {
      scroller_->cursor(context(ctx, scroller_.get(), menu_bounds(ctx)), p, status);
      ctx.view.cursor_shape(cursor_type::arrow);
      return true;
   }

   bool wants_focus() const override { return true; }
   bool key(context const& ctx, key_info k) override
   {
      if (k.key == key_code::escape && k.action == key_action::press) {
         close(ctx.view);
         return true;
      }
      // Up/Down, Page Up/Down, Home and End scroll a menu taller than the
      // view.
      return scroller_->key(context(ctx, scroller_.get(), menu_bounds(ctx)), k);
   }

   void close(view& v)
   {
      // While the button lives, closing goes through it so that its open_ and popup_ are reset
      // too. Without it the popup just removes itself.
      if (auto owner = owner_.lock())
         static_cast<basic_button_menu&>(*owner).close_menu(v);
      else
         v.remove(shared_from_this());
   }

private:
   // Weak, so that an open menu does not keep its button alive.
   std::weak_ptr<element> owner_;
   basic_button_menu* button_owner_;  // valid while owner_ is
   element_ptr content_;
   element_ptr scroller_;  // over content_
   rect button_;
};

// --- menu items ------------------------------------------------------------

void basic_menu_item_element::draw(context const& ctx)
{
   // The highlight is painted before the subject, so it lies behind the text.
   if (hovered_ && is_enabled()) {
      auto& cnv = ctx.canvas;
      cnv.begin_path();
      cnv.add_rect(ctx.bounds);
      cnv.fill_style(get_theme().menu_item_hilite_color);
      cnv.fill();
   }
   proxy_base::draw(ctx);
}

element* basic_menu_item_element::hit_test(context const& ctx, point p)
{
   // The item claims its whole area, so the subject inside is not a target of its own.
   return ctx.bounds.includes(p) ? this : nullptr;
}

bool basic_menu_item_element::click(context const& ctx, mouse_button btn)
{
   if (btn.state != mouse_button::left || !is_enabled())
      return false;
   if (btn.down) {
      // Remembers that the press began here; a release without that, or outside the item, runs
      // nothing.
      pressed_ = ctx.bounds.includes(btn.pos);
      return pressed_;
   }
   bool run = pressed_ && ctx.bounds.includes(btn.pos);
   pressed_ = false;
   if (!run)
      return false;
   // The handler may drop other references to this item, for instance by replacing the menu, so
   // this one holds it until the end.
   auto keep = shared_from_this();
   if (on_click) {
      // Runs a copy, so the handler can assign on_click without destroying the function being
      // executed.
      auto f = on_click;
      f();
   }
   // Then the menu this item is in closes.
   for (auto* c = &ctx; c; c = c->parent)
      if (auto* popup = dynamic_cast<menu_popup*>(c->element)) {
         // An item used outside a menu reaches the end of the chain and closes nothing.
         popup->close(ctx.view);
         break;
      }
   ctx.view.refresh();
   return true;
}

void basic_menu_item_element::drag(context const& ctx, mouse_button btn)
{
   bool inside = ctx.bounds.includes(btn.pos);
   // Redraws only when the state flips, not on every pointer movement.
   if (inside != hovered_) {
      hovered_ = inside;
      ctx.view.refresh();
   }
}

bool basic_menu_item_element::cursor(context const& ctx, point p, cursor_tracking status)
{
   bool hover = status != cursor_tracking::leaving && ctx.bounds.includes(p);
   if (hover != hovered_) {
      hovered_ = hover;
      ctx.view.refresh();
   }
   return hover;
}

// --- button menus ----------------------------------------------------------

basic_button_menu::basic_button_menu(std::string text, menu_position pos, color body)
   : basic_button(std::move(text), 1.0f, body), position_(pos)
{}

basic_button_menu::basic_button_menu(std::uint32_t icon_code, float icon_size, menu_position pos,
                                     color body)
   : basic_button(icon_tag{}, icon_code, icon_size, body), position_(pos)
{}

namespace {
// Width reserved for the arrow of a button with text. limits() adds it and draw() takes it off the
// label's bounds, so the two must agree.
constexpr float arrow_room = 14;
}

view_limits basic_button_menu::limits(basic_context const& ctx) const
{
   auto l = basic_button::limits(ctx);
   if (!get_text().empty()) {
      l.min.x += arrow_room;
      l.max.x += arrow_room;
   }
   return l;
}

void basic_button_menu::draw(context const& ctx)
{
   if (get_text().empty()) {
      basic_button::draw(ctx);
      return;
   }
   // The label in the room left of the arrow, then the arrow itself.
   rect b = ctx.bounds;
   draw_body(ctx);
   context tctx(ctx, this, {b.left, b.top, b.right - arrow_room, b.bottom});
   draw_label(tctx);
   auto& cnv = ctx.canvas;
   // With the right edge at 100 the centre is 88, so the arrow spans 84 to 92 and points down.
   float cx = b.right - arrow_room + 2, cy = (b.top + b.bottom) / 2;
   cnv.begin_path();
   cnv.move_to({cx - 4, cy - 2});
   cnv.line_to({cx + 4, cy - 2});
   cnv.line_to({cx, cy + 3});
   cnv.close_path();
   cnv.fill_style(is_enabled() ? rgba(1, 1, 1, 0.8f) : rgba(1, 1, 1, 0.3f));
   cnv.fill();
}

void basic_button_menu::menu(element_ptr popup_content) { menu_ = std::move(popup_content); }

void basic_button_menu::activate(context const& ctx)
{
   // Activating the button while its menu is open closes the menu.
   if (open_) {
      close_menu(ctx.view);
      return;
   }
   // Keeps the button alive while the callback runs, as the callback could release it.
   auto keep = shared_from_this();
   if (on_open_menu) {
      // Called before menu_ is tested, so the callback can build the content on demand through
      // menu(). If there is still none, nothing opens.
      auto f = on_open_menu;
      f(*this);
   }
   if (!menu_)
      return;
   popup_ = std::make_shared<menu_popup>(*this, menu_, ctx.bounds);
   open_ = true;
   ctx.view.add(popup_);
   ctx.view.refresh();
}

void basic_button_menu::close_menu(view& v)
{
   open_ = false;
   if (popup_) {
      // popup_ is emptied before the view is called, so a nested close finds no popup to remove a
      // second time.
      auto p = std::move(popup_);
      v.remove(p);
   }
   v.refresh();
}

std::shared_ptr<basic_button_menu> button_menu(std::string text, menu_position pos, color body)
{
   return std::make_shared<basic_button_menu>(std::move(text), pos, body);
}

std::shared_ptr<basic_button_menu> icon_button_menu(std::uint32_t icon_code, float icon_size,
                                                    menu_position pos, color body)
{
   return std::make_shared<basic_button_menu>(icon_code, icon_size, pos, body);
}

std::shared_ptr<basic_button_menu> selection_menu(std::function<void(std::string_view)> on_select,
                                                  std::vector<std::string> const& items)
{
   // The first item is the initial label. With no items the text is empty, and the button is then
   // drawn without an arrow.
   auto btn = button_menu(items.empty() ? std::string() : items.front(),
                          menu_position::bottom_right, get_theme().default_button_color);
   // The button owns on_open_menu, so a strong pointer captured there would form a cycle and keep
   // the button alive for good.
   std::weak_ptr<basic_button_menu> weak = btn;
   btn->on_open_menu = [weak, items, on_select](basic_button_menu& m) {
      // The items are built anew at each opening, from copies of the strings held by the lambda.
      auto tile = std::make_shared<vtile_composite>();
      for (auto const& text : items) {
         auto item = share(menu_item(text));
         item->on_click = [weak, text, on_select] {
            // The label changes before on_select is called, so the callback already sees the new
            // text on the button.
            if (auto b = weak.lock())
               b->set_text(text);
            if (on_select)
               on_select(text);
         };
         tile->push_back(item);
      }
      // panel() comes last and is therefore drawn first, as the background; the margin leaves 4
      // above and below the items.
      m.menu(share(layer(margin(rect{0, 4, 0, 4}, hold(tile)), panel())));
   };
   return btn;
}

}  // namespace cycfi::elements
