// Margins: space around a subject. The Rect type says which sides: rect
// (all four: left, top, right, bottom), margin_left_rect, margin_top_rect,
// margin_right_rect, margin_bottom_rect, hmargin_rect (left and right) and
// vmargin_rect (top and bottom).
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace cycfi::elements {

// The margin types below store only the sides they name. as_rect() widens each to a full rect with
// 0 on the other sides, so one set of arithmetic serves them all.
struct margin_left_rect {
   float left = 0;
};
struct margin_top_rect {
   float top = 0;
};
struct margin_right_rect {
   float right = 0;
};
struct margin_bottom_rect {
   float bottom = 0;
};
struct hmargin_rect {
   float left = 0;
   float right = 0;
};
struct vmargin_rect {
   float top = 0;
   float bottom = 0;
};

namespace detail {
// margin_element calls as_rect by its qualified name, so the overload for a new margin type must
// be declared above that template.
inline rect as_rect(rect r) { return r; }
inline rect as_rect(margin_left_rect r) { return {r.left, 0, 0, 0}; }
inline rect as_rect(margin_top_rect r) { return {0, r.top, 0, 0}; }
inline rect as_rect(margin_right_rect r) { return {0, 0, r.right, 0}; }
inline rect as_rect(margin_bottom_rect r) { return {0, 0, 0, r.bottom}; }
inline rect as_rect(hmargin_rect r) { return {r.left, 0, r.right, 0}; }
inline rect as_rect(vmargin_rect r) { return {0, r.top, 0, r.bottom}; }

// The limits arithmetic shared by every margin.
view_limits add_margin(view_limits l, rect m);
// Shrinks bounds by the margin; the result can be empty but has no negative width or height.
rect inset(rect bounds, rect m);
}  // namespace detail

// Limits grow by the margin on the way up, and bounds shrink by it on the way down. With 4 on
// every side, a subject with a minimum of 20 by 10 reports 28 by 18, and a rect of 28 by 18 leaves
// it 20 by 10.
template <typename Rect, typename Subject>
class margin_element : public proxy<Subject> {
public:
   margin_element(Rect margin, Subject subject)
      : proxy<Subject>(std::move(subject)), margin_(margin)
   {}

   view_limits limits(basic_context const& ctx) const override
   {
      return detail::add_margin(this->subject().limits(ctx), detail::as_rect(margin_));
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return detail::add_margin(this->subject().fill_limits(ctx), detail::as_rect(margin_));
   }
   // Edits the context in place, so its bounds are the subject's from here on, not the margin's.
   void prepare_subject(context& ctx) override
   {
      ctx.bounds = detail::inset(ctx.bounds, detail::as_rect(margin_));
   }

private:
   Rect margin_;
};

// margin({left, top, right, bottom}, subject); margin(all, subject)
template <typename S>
auto margin(rect m, S&& s)
{
   return margin_element<rect, detail::subject_t<S>>(m, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto margin(float all, S&& s)
{
   // Goes through the rect overload, so a uniform margin has the same element type as a four-sided
   // one.
   return margin(rect{all, all, all, all}, std::forward<S>(s));
}

template <typename S>
auto margin_left(float v, S&& s)
{
   return margin_element<margin_left_rect, detail::subject_t<S>>(
      {v}, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto margin_top(float v, S&& s)
{
   // A value of 10 raises the minimum height by 10 and moves the subject's top down by as much;
   // the width is untouched.
   return margin_element<margin_top_rect, detail::subject_t<S>>(
      {v}, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto margin_right(float v, S&& s)
{
   return margin_element<margin_right_rect, detail::subject_t<S>>(
      {v}, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto margin_bottom(float v, S&& s)
{
   return margin_element<margin_bottom_rect, detail::subject_t<S>>(
      {v}, detail::to_subject(std::forward<S>(s)));
}
// hmargin(both, s) or hmargin({left, right}, s)
template <typename S>
auto hmargin(hmargin_rect m, S&& s)
{
   // The sides may differ: {4, 12} adds 16 to the width and moves the subject 4 to the right.
   return margin_element<hmargin_rect, detail::subject_t<S>>(
      m, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto hmargin(float both, S&& s)
{
   // Naming hmargin_rect selects the overload above; 6 becomes {6, 6}, which adds 12 in total.
   return hmargin(hmargin_rect{both, both}, std::forward<S>(s));
}
template <typename S>
auto vmargin(vmargin_rect m, S&& s)
{
   return margin_element<vmargin_rect, detail::subject_t<S>>(
      m, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto vmargin(float both, S&& s)
{
   // The value is applied twice, so 5 adds 10 to the height.
   return vmargin(vmargin_rect{both, both}, std::forward<S>(s));
}

}  // namespace cycfi::elements
