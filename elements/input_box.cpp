/*
 * A single-line text field over one UTF-8 string, with caret and selection kept as byte offsets
 * into it. Pointer and key events move select_start_, the fixed end, and select_end_, the caret;
 * typing and deleting then report through changed. draw turns offsets into x positions by
 * measuring prefixes and settles scroll_, which index_at needs to turn a pointer position back
 * into an offset. Focus changes and set_text receive no context, so they request redraws through
 * last_view_, recorded by earlier drawing or input.
 */
#include "elements/input_box.hpp"

#include "elements/layer.hpp"
#include "elements/margin.hpp"
#include "elements/utf8.hpp"
#include "elements/view.hpp"

#include <algorithm>
#include <cmath>

namespace cycfi::elements {
namespace {

constexpr float min_box_width = 40;

bool is_shift(int mods) { return mods & mod_shift; }
bool is_control(int mods) { return mods & mod_control; }

// The frame under the text field: a dark well with an outline that lights
// up while the box has the focus.
class input_frame final : public element {
public:
   explicit input_frame(std::weak_ptr<basic_input_box> box) : box_(std::move(box)) {}

   void draw(context const& ctx) override
   {
      auto const& t = get_theme();
      auto& cnv = ctx.canvas;
      auto box = box_.lock();
      // If the box is gone, the frame is drawn as enabled and unfocused.
      bool enabled = !box || box->is_enabled();
      bool focused = box && box->has_focus() && enabled;
      rect b = ctx.bounds;
      cnv.begin_path();
      // The half-pixel inset centres the one-pixel outline on pixels, which keeps it sharp.
      cnv.add_round_rect({b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 0.5f}, 3);
      cnv.fill_style(enabled ? t.input_box_color : t.input_box_color.opacity(0.4f));
      // Keeps the path, which the stroke below uses again.
      cnv.fill_preserve();
      color edge = focused ? t.indicator_color.opacity(0.8f) : t.input_box_frame_color;
      cnv.stroke_style(enabled ? edge : edge.opacity(0.3f));
      cnv.line_width(1);
      cnv.stroke();
   }

private:
   std::weak_ptr<basic_input_box> box_;
};

}  // namespace

basic_input_box::basic_input_box(std::string placeholder, font_descr font, int options)
   : placeholder_(std::move(placeholder)), font_(font), options_(options)
{}

view_limits basic_input_box::limits(basic_context const&) const
{
   // An empty string still yields the font's ascent and descent, so the height does not depend on
   // the text. Equal minimum and maximum keep the box at one line.
   auto m = measure_text(font_, "");
   float h = std::ceil(m.ascent + m.descent);
   return {{min_box_width, h}, {full_extent, h}};
}

float basic_input_box::text_x(context const& ctx) const { return ctx.bounds.left - scroll_; }

void basic_input_box::draw(context const& ctx)
{
   last_view_ = ctx.view.handle();
   auto const& t = get_theme();
   auto& cnv = ctx.canvas;
   rect b = ctx.bounds;
   bool enabled = is_enabled();
   cnv.save();
   cnv.clip({b.left - 1, b.top - 2, b.right + 1, b.bottom + 2});
   cnv.font(font_);
   auto m = cnv.measure_text("");
   // Centres the line's full height, then steps down to the baseline: top 10, height 20, ascent 12
   // and descent 4 give 10 + 2 + 12 = 24.
   float baseline = std::round(b.top + (b.height() - (m.ascent + m.descent)) / 2 + m.ascent);

   // Keep the caret in view when the text is wider than the box.
   float caret_x = cnv.measure_text(std::string_view(text_).substr(0, select_end_)).width;
   if ((options_ & input_box_keep_caret_visible) && focus_) {
      // In a box 100 wide, a caret at 150 with no scroll gives scroll_ 52, which puts the caret at
      // 98, two pixels inside the right edge.
      if (caret_x - scroll_ > b.width() - 2)
         scroll_ = caret_x - b.width() + 2;
      if (caret_x - scroll_ < 0)
         scroll_ = caret_x;
   }
   float full = cnv.measure_text(text_).width;
   // Takes back scroll that shorter text no longer needs: text 80 wide in a box of 100 returns to
   // 0. This must precede text_x, which reads scroll_.
   scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, full - b.width() + 2));
   float x0 = text_x(ctx);

   auto [first, last] = selection();
   // The highlight goes down before the text so that the glyphs stay visible on it.
   if (focus_ && first < last) {
      float xa = x0 + cnv.measure_text(std::string_view(text_).substr(0, first)).width;
      float xz = x0 + cnv.measure_text(std::string_view(text_).substr(0, last)).width;
      cnv.begin_path();
      cnv.add_rect({xa, b.top, xz, b.bottom});
      cnv.fill_style(t.text_box_hilite_color);
      cnv.fill();
   }
   cnv.text_align(canvas::left | canvas::baseline);
   if (text_.empty()) {
      cnv.fill_style(t.inactive_font_color);
      cnv.fill_text(placeholder_, {std::round(x0), baseline});
   } else {
      color c = t.text_box_font_color;
      cnv.fill_style(enabled ? c : c.opacity(c.alpha * 0.4f));
      cnv.fill_text(text_, {std::round(x0), baseline});
   }
   // Caret and highlight exclude each other: the caret appears only when the selection is empty.
   if (focus_ && enabled && first == last) {
      float x = std::round(x0 + caret_x) + 0.5f;
      cnv.begin_path();
      cnv.move_to({x, b.top});
      cnv.line_to({x, b.bottom});
      cnv.stroke_style(t.text_box_caret_color);
      cnv.line_width(t.text_box_caret_width);
      cnv.stroke();
   }
   cnv.restore();
}

// Tries ever longer prefixes and stops at the first character whose middle lies right of the
// point. With prefix widths 10 and 20, x = 14 gives the boundary after the first character and x =
// 16 the one after the second. Points left of the text give 0, points beyond it the text's size.
std::size_t basic_input_box::index_at(context const& ctx, point p) const
{
   float x = p.x - text_x(ctx);
   std::size_t pos = 0;
   float prev_w = 0;
   while (pos < text_.size()) {
      std::size_t next = utf8::next(text_, pos);
      float w = measure_text(font_, std::string_view(text_).substr(0, next)).width;
      if (x < (prev_w + w) / 2)
         break;
      prev_w = w;
      pos = next;
   }
   return pos;
}

std::pair<std::size_t, std::size_t> basic_input_box::selection() const
{
   // Dragging or Shift can put the caret before the fixed end, so the two are ordered here. The
   // result holds copies, which stay valid while the members change.
   return std::minmax(select_start_, select_end_);
}

// Clamps to the text but does not align to characters, so callers must pass character boundaries.
// The order of the ends is kept, and no redraw is requested.
void basic_input_box::select(std::size_t start, std::size_t end)
{
   select_start_ = std::min(start, text_.size());
   select_end_ = std::min(end, text_.size());
}

void basic_input_box::select_all() { select(0, text_.size()); }

bool basic_input_box::click(context const& ctx, mouse_button btn)
{
   if (btn.state != mouse_button::left || !is_enabled())
      return false;
   // The release is taken without touching the selection that the press or a drag made.
   if (!btn.down)
      return true;
   // A press the host counts as the third event or more within 400 ms is
   // the second press of a double click: it selects everything.
   rect hit = ctx.bounds;
   // Matches the margin of 6 and 4 that input_box puts around the field, so a press on the frame's
   // edge counts too.
   hit.top -= 4, hit.bottom += 4, hit.left -= 6, hit.right += 6;  // the frame's margin
   if (!hit.includes(btn.pos))
      return false;
   last_view_ = ctx.view.handle();
   if (btn.num_clicks >= 3)
      select_all();
   else if (!focus_ && (options_ & input_box_select_all_on_focus))
      select_all();
   else {
      std::size_t i = index_at(ctx, btn.pos);
      select_end_ = i;
      // With Shift the fixed end stays: from 2, a press at offset 7 selects 2 to 7.
      if (!is_shift(btn.modifiers))
         select_start_ = i;
   }
   ctx.view.refresh();
   return true;
}

void basic_input_box::drag(context const& ctx, mouse_button btn)
{
   if (btn.state != mouse_button::left || !is_enabled())
      return;
   select_end_ = index_at(ctx, btn.pos);
   ctx.view.refresh();
}

// With an empty selection this erases nothing, so insert can call it unconditionally. It does not
// notify; callers finish with changed.
void basic_input_box::erase_selection()
{
   auto [first, last] = selection();
   text_.erase(first, last - first);
   select_start_ = select_end_ = first;
}

void basic_input_box::changed(context const& ctx)
{
   ctx.view.refresh();
   if (on_text) {
      // The callback may write the text back through set_text.
      auto f = on_text;
      // Callback and text are both copied, so replacing on_text or the text during the call leaves
      // the running function and its argument intact.
      std::string copy = text_;
      f(copy);
   }
}

void basic_input_box::insert(context const& ctx, std::string_view utf8_text)
{
   erase_selection();
   text_.insert(select_end_, utf8_text);
   // Advances by bytes, not characters: a two-byte character inserted at 3 leaves the caret at 5.
   select_end_ += utf8_text.size();
   select_start_ = select_end_;
   changed(ctx);
}

bool basic_input_box::text(context const& ctx, text_info info)
{
   if (!is_enabled() || !focus_)
      return false;
   // Characters typed with Ctrl (or Alt) are commands, not text.
   if (info.modifiers & (mod_control | mod_alt))
      return false;
   // Rejects control characters, 0 to 31 and 127 to 159; deleting and Enter are handled in key.
   if (info.codepoint < 32 || (info.codepoint >= 127 && info.codepoint < 160))
      return false;
   last_view_ = ctx.view.handle();
   insert(ctx, utf8::encode(info.codepoint));
   return true;
}

bool basic_input_box::key(context const& ctx, key_info k)
{
   if (!is_enabled() || !focus_)
      return false;
   if (k.action != key_action::press && k.action != key_action::repeat)
      return false;
   last_view_ = ctx.view.handle();
   bool shift = is_shift(k.modifiers);
   auto move = [&](std::size_t to) {
      select_end_ = to;
      if (!shift)
         select_start_ = to;
      ctx.view.refresh();
      return true;
   };
   auto [first, last] = selection();
   switch (k.key) {
      case key_code::left:
         // Without Shift, an arrow first collapses a selection to its edge: with 2 to 5 selected,
         // left goes to 2 and right to 5.
         if (!shift && first != last)
            return move(first);
         return move(utf8::prev(text_, select_end_));
      case key_code::right:
         if (!shift && first != last)
            return move(last);
         return move(utf8::next(text_, select_end_));
      case key_code::home: return move(0);
      case key_code::end: return move(text_.size());
      case key_code::backspace:
         // With nothing selected, the character before the caret is selected first, so both cases
         // share one erase. At the start of the text the key is taken but on_text is not called.
         if (first == last) {
            if (first == 0)
               return true;
            select_start_ = utf8::prev(text_, first);
            select_end_ = first;
         }
         erase_selection();
         changed(ctx);
         return true;
      case key_code::_delete:
         if (first == last) {
            if (first >= text_.size())
               return true;
            select_start_ = first;
            select_end_ = utf8::next(text_, first);
         }
         erase_selection();
         changed(ctx);
         return true;
      case key_code::enter:
      case key_code::kp_enter:
         // Only the first press fires, so holding Enter does not repeat the action.
         if (k.action == key_action::press && on_enter) {
            auto f = on_enter;
            std::string copy = text_;
            f(copy);
         }
         return true;
      case key_code::a:
         // A plain "a" is refused here, since text inserts typed characters.
         if (is_control(k.modifiers)) {
            select_all();
            ctx.view.refresh();
            return true;
         }
         return false;
      default: return false;
   }
}

bool basic_input_box::cursor(context const& ctx, point p, cursor_tracking status)
{
   if (status == cursor_tracking::leaving || !ctx.bounds.includes(p))
      return false;
   ctx.view.cursor_shape(cursor_type::ibeam);
   return true;
}

void basic_input_box::begin_focus()
{
   focus_ = true;
   // Empty until the box has been drawn or has taken input; then there is no view to refresh.
   if (auto v = last_view_.lock())
      (*v)->refresh();
}

void basic_input_box::end_focus()
{
   focus_ = false;
   // Collapses the selection to the caret, so none reappears when the focus returns.
   select_start_ = select_end_;
   if (auto v = last_view_.lock())
      (*v)->refresh();
}

// Does not call on_text, so a callback may use it without calling itself again.
void basic_input_box::set_text(std::string_view text)
{
   // The caret stays where it was when the text before it is unchanged (a
   // filter writing back what the user typed); otherwise it goes to the end.
   std::size_t caret = select_end_;
   // With "abcd" and the caret at 2, writing "abX" keeps the caret at 2. With "12a" and the caret
   // at 3, writing "12" fails the length test and the caret goes to the end, 2.
   bool prefix_kept = !text_.empty() && caret <= text.size() && caret <= text_.size() &&
                      text.substr(0, caret) == std::string_view(text_).substr(0, caret);
   text_.assign(text);
   if (!prefix_kept)
      caret = text_.size();
   select_start_ = select_end_ = std::min(caret, text_.size());
   if (auto v = last_view_.lock())
      (*v)->refresh();
}

std::pair<element_ptr, input_box_ptr> input_box(std::string placeholder, font_descr font,
                                                float size, int options)
{
   font.size *= size;
   auto box = std::make_shared<basic_input_box>(std::move(placeholder), font, options);
   // The display shares ownership of the box while the frame only watches it. The caller gets the
   // same box back to set callbacks and text.
   element_ptr display = share(layer(margin(rect{6, 4, 6, 4}, hold(box)), input_frame(box)));
   return {display, box};
}

}  // namespace cycfi::elements
