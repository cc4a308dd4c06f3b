/*
 * Builds modal popups and the element that keeps input from reaching what lies under them. Click,
 * key and text events enter modal_element, are offered to the subject through proxy_base, and
 * count as taken whatever the subject answers. The dialog makers wrap content and buttons in a
 * margin, a panel layer, a centring proxy and the modal proxy. They set the button callbacks last,
 * because each callback needs the finished dialog in order to close it.
 */
#include "elements/dialog.hpp"

#include "elements/align.hpp"
#include "elements/box.hpp"
#include "elements/button.hpp"
#include "elements/icon.hpp"
#include "elements/layer.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"

#include <algorithm>
#include <cmath>

namespace cycfi::elements {

element* modal_element::hit_test(context const& ctx, point p)
{
   // The whole view belongs to the modal popup.
   if (auto* e = proxy_base::hit_test(ctx, p))
      return e;
   // No bounds check here: a point that misses the subject still yields this element, never null.
   return this;
}

void modal_element::draw(context const& ctx)
{
   auto& cnv = ctx.canvas;
   cnv.begin_path();
   cnv.add_rect(ctx.bounds);
   cnv.fill_style(rgba(0, 0, 0, 0.35f));
   cnv.fill();
   // Drawn after the dim fill, so the 35 percent black darkens only what was painted earlier and
   // not the subject.
   proxy_base::draw(ctx);
}

bool modal_element::click(context const& ctx, mouse_button btn)
{
   // The subject's answer is dropped on purpose: returning true marks even an unused press as
   // taken.
   proxy_base::click(ctx, btn);
   return true;
}

void modal_element::drag(context const& ctx, mouse_button btn) { proxy_base::drag(ctx, btn); }

bool modal_element::key(context const& ctx, key_info k)
{
   proxy_base::key(ctx, k);
   return true;
}

bool modal_element::text(context const& ctx, text_info info)
{
   proxy_base::text(ctx, info);
   return true;
}

bool modal_element::cursor(context const& ctx, point p, cursor_tracking status)
{
   // The arrow is set only when the subject chose no shape; on leaving, the shape is left alone.
   if (!proxy_base::cursor(ctx, p, status) && status != cursor_tracking::leaving)
      ctx.view.cursor_shape(cursor_type::arrow);
   return true;
}

void modal_element::begin_focus()
{
   focus_first(subject());
   proxy_base::begin_focus();
}

namespace {

// Centres its subject in the view: as narrow as its minimum (a dialog whose
// list or box could stretch stays at its text's width in a wide window) and
// as high as its limits allow within the view less a margin of 20, never
// lower than its minimum.
class popup_center_base : public proxy_base {
public:
   // Default limits instead of the subject's let this proxy be given the whole view;
   // prepare_subject applies the real ones.
   view_limits limits(basic_context const&) const override { return {}; }
   void prepare_subject(context& ctx) override
   {
      auto l = subject().limits(ctx);
      rect b = ctx.bounds;
      float w = l.min.x;
      // The minimum wins over the margin. With an unlimited maximum, a view 600 high gives 560; a
      // view 120 high with a minimum of 100 gives 100, not 80.
      float h = std::max(l.min.y, std::min(l.max.y, b.height() - 40));
      float x = std::round(b.left + (b.width() - w) / 2);
      float y = std::round(b.top + (b.height() - h) / 2);
      ctx.bounds = {x, y, x + w, y + h};
   }
};

template <typename S>
auto popup_center(S&& s)
{
   return proxy<detail::subject_t<S>, popup_center_base>(detail::to_subject(std::forward<S>(s)));
}

// Runs the action, then closes the dialog (if it is still shown: the action
// may have replaced the view's content already).
std::function<void(bool)> close_after(view& v, std::weak_ptr<element> dialog,
                                      std::function<void()> action)
{
   // The dialog owns its button, which owns this callback, so a shared pointer here would form a
   // cycle and keep the dialog alive. The view is held by reference and must outlive the callback.
   return [&v, dialog, action = std::move(action)](bool) {
      if (action)
         action();
      if (auto d = dialog.lock())
         close_popup(d, v);
   };
}

template <typename Buttons>
element_ptr make_dialog(element_ptr content, Buttons&& buttons)
{
   auto const& t = get_theme();
   (void)t;
   // Layers are listed from the top down, so the panel comes last to lie behind the content.
   return share(modal(popup_center(
      layer(margin(20, vtile(hold(std::move(content)),
                             margin_top(20, align_right(std::forward<Buttons>(buttons))))),
            panel()))));
}

}  // namespace

element_ptr dialog1(view& v, element_ptr content, std::function<void()> on_ok, std::string ok_text,
                    color ok_color)
{
   auto const& t = get_theme();
   auto ok = share(button(std::move(ok_text), 1.0f, ok_color));
   auto dlg = make_dialog(std::move(content), hmin_size(t.dialog_button_width, hold(ok)));
   // The dialog holds this same button object, not a copy, so a callback set now still takes
   // effect in it.
   ok->on_click = close_after(v, dlg, std::move(on_ok));
   return dlg;
}

element_ptr dialog2(view& v, element_ptr content, std::function<void()> on_ok,
                    std::function<void()> on_cancel, std::string ok_text, std::string cancel_text,
                    color ok_color)
{
   auto const& t = get_theme();
   auto ok = share(button(std::move(ok_text), 1.0f, ok_color));
   auto cancel = share(button(std::move(cancel_text), 1.0f, t.default_button_color));
   auto dlg = make_dialog(std::move(content),
                          htile(hmin_size(t.dialog_button_width, hold(cancel)),
                                margin_left(20, hmin_size(t.dialog_button_width, hold(ok)))));
   // An empty action is allowed on either button: the press then just closes the dialog.
   ok->on_click = close_after(v, dlg, std::move(on_ok));
   cancel->on_click = close_after(v, dlg, std::move(on_cancel));
   return dlg;
}

// Nothing built here closes the popup, so whoever opens it must keep the returned pointer to close
// it.
element_ptr message_box0(std::string message, std::uint32_t icon_code, extent text_size)
{
   return share(modal(popup_center(layer(
      margin(20,
             htile(align_top(icon(icon_code, 2.5f)),
                   margin_left(20, fixed_size(text_size, static_text_box(std::move(message)))))),
      panel(0.98f)))));
}

}  // namespace cycfi::elements
