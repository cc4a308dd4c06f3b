// Scrollers: show part of a taller (or wider) subject, with a bar that can
// be dragged, a track that pages on a click, and Page Up / Page Down / Home
// / End keys. The subject's visible area narrows ctx.clip, so lists inside
// compose only the rows that show.
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace cycfi::elements {

enum scroller_traits : int {
   no_scroll = 0,
   no_hscroll = 1,  // the subject's width follows the scroller's
   no_vscroll = 2,  // the subject's height follows the scroller's
};

class scroller_base : public proxy_base {
public:
   explicit scroller_base(int traits = no_hscroll) : traits_(traits) {}

   view_limits limits(basic_context const& ctx) const override;
   // A scroller fills any size with its subject: its own limits.
   view_limits fill_limits(basic_context const& ctx) const override { return limits(ctx); }
   void layout(context const& ctx) override;
   void draw(context const& ctx) override;
   void prepare_subject(context& ctx) override;
   element* hit_test(context const& ctx, point p) override;

   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;
   bool wants_focus() const override { return true; }

   // Scroll position as offsets from the top-left, in pixels.
   point position() const { return offset_; }
   void position(point p);  // clamped at the next layout
   void scroll_by(point delta);
   extent content_size() const { return content_; }

private:
   rect vbar_track(rect bounds) const;
   rect vbar_thumb(rect bounds) const;
   void clamp(rect bounds);

   int traits_;
   point offset_;
   extent content_;
   bool dragging_ = false;
   float drag_origin_ = 0;
   float drag_offset_ = 0;
   bool hover_bar_ = false;
};

template <typename Subject>
using scroller_element = proxy<Subject, scroller_base>;

// scroller(subject, traits); vscroller(subject) scrolls vertically only.
template <typename S>
auto scroller(S&& s, int traits = no_scroll)
{
   return scroller_element<detail::subject_t<S>>(detail::to_subject(std::forward<S>(s)), traits);
}
template <typename S>
auto vscroller(S&& s)
{
   return scroller(std::forward<S>(s), no_hscroll);
}

}  // namespace cycfi::elements
