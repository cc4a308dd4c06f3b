/*
 * Shows a window onto a subject that may be larger than the scroller, and moves it by bar, track
 * or keys. Layout measures the subject and stores its size in content_; offset_ is then clamped
 * against that size, and prepare_subject turns both into the subject's shifted bounds. The bar's
 * geometry comes from the same two values, so layout must have run before they mean anything.
 * Input that moves the offset clamps it, lays out again and refreshes the view.
 */
#include "elements/scroller.hpp"

#include "elements/theme.hpp"
#include "elements/view.hpp"

#include <algorithm>

namespace cycfi::elements {
namespace {

constexpr float min_thumb = 20;
constexpr float line_step = 40;

}  // namespace

// On an axis that scrolls, the subject's minimum is ignored and 32 is enough; the maximum is
// unbounded on both axes.
view_limits scroller_base::limits(basic_context const& ctx) const
{
   auto sl = subject().limits(ctx);
   view_limits l{{32, 32}, {full_extent, full_extent}};
   // A direction that does not scroll follows the subject.
   if (traits_ & no_hscroll)
      l.min.x = std::max(l.min.x, sl.min.x);
   if (traits_ & no_vscroll)
      l.min.y = std::max(l.min.y, sl.min.y);
   return l;
}

// The inner max keeps the upper bound from going below zero, as std::clamp requires. Content 1000
// high in a 300 high view allows offsets 0 to 700; content that fits allows only 0.
void scroller_base::clamp(rect b)
{
   offset_.x = std::clamp(offset_.x, 0.0f, std::max(0.0f, content_.x - b.width()));
   offset_.y = std::clamp(offset_.y, 0.0f, std::max(0.0f, content_.y - b.height()));
}

void scroller_base::layout(context const& ctx)
{
   rect b = ctx.bounds;
   // First at the scroller's width (text wraps to it), then at the height
   // the subject asks for at that width. The first passes see nothing
   // visible, so lists compose no rows for them.
   auto measure = [&](float width) {
      context sctx(ctx, &subject(), {b.left, b.top, b.left + width, b.bottom});
      sctx.clip = {b.left, b.top, b.left, b.top};
      subject().layout(sctx);
      return subject().limits(ctx);
   };
   float width = b.width();
   auto sl = measure(width);
   bool vbar = !(traits_ & no_vscroll) && sl.min.y > b.height();
   // The 4 covers the track's inset of 2 from the right edge and a gap of 2 on its left.
   if (vbar && (traits_ & no_hscroll)) {
      // Keep the subject clear of the bar: narrower, and measured again.
      width = std::max(0.0f, b.width() - get_theme().scrollbar_width - 4);
      sl = measure(width);
   }
   // Content is at least as large as the space given to it, so a small subject still fills the
   // scroller.
   content_.x = (traits_ & no_hscroll) ? width : std::max(sl.min.x, width);
   content_.y = (traits_ & no_vscroll) ? b.height() : std::max(sl.min.y, b.height());
   // Must come after content_ is set and before subject_context, which reads offset_ through
   // prepare_subject.
   clamp(b);
   subject().layout(subject_context(ctx));
}

// Moves the subject up and left by the offset: with the scroller's top at 100 and an offset of 40,
// the subject's top is 60. The clip is cut to the scroller's own bounds, saved in b before they
// are overwritten.
void scroller_base::prepare_subject(context& ctx)
{
   rect b = ctx.bounds;
   float left = b.left - offset_.x, top = b.top - offset_.y;
   ctx.bounds = {left, top, left + content_.x, top + content_.y};
   ctx.clip = intersection(ctx.clip, b);
}

rect scroller_base::vbar_track(rect b) const
{
   float w = get_theme().scrollbar_width;
   return {b.right - w - 2, b.top + 2, b.right - 2, b.bottom - 2};
}

// The thumb's share of the track equals the view's share of the content. For a view of 300 and
// content of 1200, the track is 296 high and the thumb 74; at offset 450 of 900 its top lies 111
// below the track's top. Returning early when the content fits also avoids dividing by a zero
// range.
rect scroller_base::vbar_thumb(rect b) const
{
   rect track = vbar_track(b);
   float view_h = b.height();
   if (content_.y <= view_h)
      return {};
   float th = std::max(min_thumb, track.height() * view_h / content_.y);
   float range = content_.y - view_h;
   float top = track.top + (track.height() - th) * (offset_.y / range);
   return {track.left, top, track.right, top + th};
}

void scroller_base::draw(context const& ctx)
{
   auto& cnv = ctx.canvas;
   cnv.save();
   cnv.clip(ctx.bounds);
   proxy_base::draw(ctx);
   // The clip ends here, and the bar is then painted over the subject.
   cnv.restore();

   if (content_.y > ctx.bounds.height() && !(traits_ & no_vscroll)) {
      rect thumb = vbar_thumb(ctx.bounds);
      cnv.begin_path();
      cnv.add_round_rect(thumb, get_theme().scrollbar_width / 2);
      color c = get_theme().scrollbar_color;
      cnv.fill_style(hover_bar_ || dragging_ ? c.opacity(std::min(1.0f, c.alpha + 0.3f)) : c);
      cnv.fill();
   }
}

element* scroller_base::hit_test(context const& ctx, point p)
{
   // Needed because the subject's bounds can reach past the scroller; without it, scrolled-out
   // parts could be hit.
   if (!ctx.bounds.includes(p))
      return nullptr;
   if (auto* e = proxy_base::hit_test(ctx, p))
      return e;
   return this;
}

void scroller_base::position(point p) { offset_ = p; }

// Leaves the offset unclamped until the next layout and requests no refresh.
void scroller_base::scroll_by(point delta)
{
   offset_.x += delta.x;
   offset_.y += delta.y;
}

// The bar takes a left press before the subject can. A release ends a thumb drag wherever the
// pointer is, and other releases reach the subject even from outside the bounds, while presses
// outside are refused.
bool scroller_base::click(context const& ctx, mouse_button btn)
{
   rect b = ctx.bounds;
   bool has_bar = content_.y > b.height() && !(traits_ & no_vscroll);
   if (btn.down && btn.state == mouse_button::left && has_bar && vbar_track(b).includes(btn.pos)) {
      rect thumb = vbar_thumb(b);
      if (thumb.includes(btn.pos)) {
         dragging_ = true;
         drag_origin_ = btn.pos.y;
         drag_offset_ = offset_.y;
      } else {
         // A click on the track pages toward it.
         float page = b.height() * 0.9f;
         // A page is nine tenths of the view, so a view of 300 moves by 270 and keeps 30 in sight.
         offset_.y += btn.pos.y < thumb.top ? -page : page;
         clamp(b);
         layout(ctx);
      }
      ctx.view.refresh();
      return true;
   }
   if (!btn.down && dragging_) {
      dragging_ = false;
      ctx.view.refresh();
      return true;
   }
   if (btn.down && !b.includes(btn.pos))
      return false;
   return proxy_base::click(ctx, btn);
}

void scroller_base::drag(context const& ctx, mouse_button btn)
{
   if (!dragging_) {
      proxy_base::drag(ctx, btn);
      return;
   }
   rect b = ctx.bounds;
   rect track = vbar_track(b);
   rect thumb = vbar_thumb(b);
   // Zero or less when the minimum thumb size fills a short track; there is then nowhere to drag,
   // and the division below must not run.
   float travel = track.height() - thumb.height();
   if (travel <= 0)
      return;
   float range = content_.y - b.height();
   // Computed from where the drag began, so clamping and rounding do not build up. With a range of
   // 900 and a travel of 222, moving the pointer by 37 scrolls by 150.
   offset_.y = drag_offset_ + (btn.pos.y - drag_origin_) * range / travel;
   clamp(b);
   layout(ctx);
   ctx.view.refresh();
}

bool scroller_base::key(context const& ctx, key_info k)
{
   // The subject gets the key first, so a nested element that uses the arrows keeps them.
   if (proxy_base::key(ctx, k))
      return true;
   if (k.action == key_action::release)
      return false;
   rect b = ctx.bounds;
   float page = b.height() * 0.9f;
   float before = offset_.y;
   switch (k.key) {
      case key_code::page_up: offset_.y -= page; break;
      case key_code::page_down: offset_.y += page; break;
      case key_code::up: offset_.y -= line_step; break;
      case key_code::down: offset_.y += line_step; break;
      case key_code::home: offset_.y = 0; break;
      // Deliberately past the end; clamp brings it back to the last full view.
      case key_code::end: offset_.y = content_.y; break;
      default: return false;
   }
   clamp(b);
   if (offset_.y != before) {
      layout(ctx);
      ctx.view.refresh();
   }
   // A scroll key counts as handled even when the offset was already at its limit.
   return true;
}

bool scroller_base::cursor(context const& ctx, point p, cursor_tracking status)
{
   rect b = ctx.bounds;
   bool over_bar =
      status != cursor_tracking::leaving && content_.y > b.height() && vbar_track(b).includes(p);
   // Refreshes only when the pointer enters or leaves the bar, not on each move.
   if (over_bar != hover_bar_) {
      hover_bar_ = over_bar;
      ctx.view.refresh();
   }
   if (over_bar) {
      ctx.view.cursor_shape(cursor_type::arrow);
      return true;
   }
   return proxy_base::cursor(ctx, p, status);
}

}  // namespace cycfi::elements
