/*
 * Implements push buttons as a small state machine driven by pointer events and drawn from its
 * flags. A press inside starts tracking, drags update the pressed look, and a release inside ends
 * in activate, which the keyboard path also calls. Measuring and drawing use the same cached font,
 * so the label fits the size that limits asked for. State changes request a refresh, and the next
 * draw reads the flags.
 */
#include "elements/button.hpp"

#include "elements/icon.hpp"
#include "elements/view.hpp"

#include <cmath>
#include <map>

namespace cycfi::elements {
namespace {

// One font per size factor and thread, built from the theme on first use; later calls with that
// factor keep the font first made. std::map does not move its nodes, so the returned reference
// survives later insertions.
font const& button_font(float size)
{
   thread_local std::map<float, font> fonts;
   auto it = fonts.find(size);
   if (it == fonts.end())
      it = fonts
              .emplace(size,
                       font(get_theme().button_font.with_size(get_theme().button_font.size * size)))
              .first;
   return it->second;
}

}  // namespace

basic_button::basic_button(std::string text, float size, color body)
   : text_(std::move(text)), size_(size), body_(body)
{}

// A nonzero icon_code_ selects the icon branch in limits and draw_label; with code 0 the button
// would behave as a text button with an empty label.
basic_button::basic_button(icon_tag, std::uint32_t code, float size, color body)
   : icon_code_(code), size_(size), body_(body)
{}

view_limits basic_button::limits(basic_context const&) const
{
   auto const& t = get_theme();
   rect m = t.button_margin;
   extent s;
   if (icon_code_) {
      // Only the vertical margins count, on both axes, to keep the box square: a 16 unit icon at
      // factor 1.5 with margins 5 and 5 gives 24 + 10 = 34 each way.
      float is = std::ceil(t.icon_font.size * size_);
      s = {is + m.top + m.bottom, is + m.top + m.bottom};  // square
   } else {
      text_metrics tm = measure_text(button_font(size_), text_);
      s = {std::ceil(tm.width) + m.left + m.right,
           std::ceil(tm.ascent + tm.descent) + m.top + m.bottom};
   }
   return {s, s};
}

void basic_button::draw_body(context const& ctx) const
{
   auto const& t = get_theme();
   auto& cnv = ctx.canvas;
   rect b = ctx.bounds;
   bool enabled = is_enabled();

   // Disabled is tested first because pressed_ or hovered_ may still be set when a button is
   // disabled. With a body alpha of 0.8, disabled gives 0.28, while hover would give 1.05 and is
   // capped at 1.
   color body = body_;
   if (!enabled)
      body = body.opacity(body.alpha * 0.35f);
   else if (pressed_)
      body = body.level(0.7f).opacity(std::min(1.0f, body.alpha + 0.25f));
   else if (hovered_)
      body = body.opacity(std::min(1.0f, body.alpha + 0.25f));

   cnv.begin_path();
   cnv.add_round_rect({b.left + 0.5f, b.top + 0.5f, b.right - 0.5f, b.bottom - 0.5f},
                      t.button_corner_radius);
   cnv.fill_style(body);
   cnv.fill_preserve();
   // A faint light edge lifts the button off the dark background.
   cnv.stroke_style(enabled ? rgba(1, 1, 1, hovered_ ? 0.35f : 0.18f) : rgba(1, 1, 1, 0.07f));
   cnv.line_width(1);
   cnv.stroke();
}

void basic_button::draw(context const& ctx)
{
   draw_body(ctx);
   draw_label(ctx);
}

void basic_button::draw_label(context const& ctx) const
{
   auto const& t = get_theme();
   rect b = ctx.bounds;
   bool enabled = is_enabled();
   if (pressed_)
      b = {b.left + 1, b.top + 1, b.right + 1, b.bottom + 1};

   if (icon_code_) {
      color c = enabled ? t.icon_button_color : t.icon_button_color.opacity(0.3f);
      draw_icon(ctx.canvas, b, icon_code_, size_, c);
      return;
   }
   auto& cnv = ctx.canvas;
   font const& f = button_font(size_);
   cnv.font(f);
   text_metrics tm = cnv.measure_text(text_);
   float x = std::round(b.left + (b.width() - tm.width) / 2);
   // Centres ascent plus descent, then moves down to the baseline: height 30, ascent 12 and
   // descent 4 put it at 7 + 12 = 19 below the top.
   float y = std::round(b.top + (b.height() - (tm.ascent + tm.descent)) / 2 + tm.ascent);
   color c = enabled ? rgba(1, 1, 1, 0.9f) : rgba(1, 1, 1, 0.35f);
   cnv.fill_style(c);
   cnv.text_align(canvas::left | canvas::baseline);
   cnv.fill_text(text_, {x, y});
}

bool basic_button::click(context const& ctx, mouse_button btn)
{
   // The wheel arrives as right-button clicks: only the left button counts.
   if (btn.state != mouse_button::left || !is_enabled())
      return false;
   if (btn.down) {
      if (!ctx.bounds.includes(btn.pos))
         return false;
      tracking_ = true;
      pressed_ = true;
      ctx.view.refresh();
      return true;
   }
   // Tracking is saved and the flags cleared before activate, because on_click may destroy this
   // button; after that call only the local is read.
   bool was_tracking = tracking_;
   tracking_ = false;
   pressed_ = false;
   ctx.view.refresh();
   if (was_tracking && ctx.bounds.includes(btn.pos))
      activate(ctx);
   return was_tracking;
}

void basic_button::drag(context const& ctx, mouse_button btn)
{
   if (!tracking_)
      return;
   // Leaving the bounds lifts the button but keeps tracking_, so dragging back in presses it
   // again.
   bool inside = ctx.bounds.includes(btn.pos);
   if (inside != pressed_) {
      pressed_ = inside;
      ctx.view.refresh();
   }
}

bool basic_button::cursor(context const& ctx, point p, cursor_tracking status)
{
   bool hover = status != cursor_tracking::leaving && ctx.bounds.includes(p) && is_enabled();
   if (hover != hovered_) {
      hovered_ = hover;
      ctx.view.refresh();
   }
   if (hover)
      ctx.view.cursor_shape(cursor_type::arrow);
   return hover;
}

bool basic_button::key(context const& ctx, key_info k)
{
   // Only the press action counts, so letting go of the key does not activate a second time.
   if (!is_enabled() || k.action != key_action::press)
      return false;
   if (k.key == key_code::enter || k.key == key_code::space) {
      activate(ctx);
      return true;
   }
   return false;
}

void basic_button::activate(context const&)
{
   if (on_click) {
      // The callback may drop the last owner of this button (a dialog that
      // closes): keep a copy so the call finishes on a live function.
      auto f = on_click;
      f(true);
   }
}

icon_button_styler::icon_button_styler(std::uint32_t code, float size, color body)
   : basic_button(icon_tag{}, code, size, body)
{}

basic_button button(std::string text, float size, color body)
{
   return basic_button(std::move(text), size, body);
}

icon_button_styler icon_button(std::uint32_t code, float size, color body)
{
   return icon_button_styler(code, size, body);
}

}  // namespace cycfi::elements
