// Alignment: a subject as large as the space allows within its limits,
// placed at a fraction of the free space (0 left or top, 0.5 centre, 1 right
// or bottom). The aligned element itself may grow; the subject does not grow
// past its maximum, and the free space beside it leaves a tile's size across
// to the other children (fill_limits).
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace cycfi::elements {

namespace detail {
// The span [lo, hi] narrowed to the subject's size (the space, kept
// within [min, max]) and placed at align.
void align_span(float& lo, float& hi, float min, float max, float align);
}  // namespace detail

template <typename Subject>
class halign_element : public proxy<Subject> {
public:
   halign_element(float align, Subject subject) : proxy<Subject>(std::move(subject)), align_(align)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      auto l = this->subject().limits(ctx);
      l.max.x = full_extent;
      return l;
   }
   // The free space beside the subject is no part of what it fills.
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return this->subject().fill_limits(ctx);
   }
   void prepare_subject(context& ctx) override
   {
      auto l = this->subject().limits(ctx);
      detail::align_span(ctx.bounds.left, ctx.bounds.right, l.min.x, l.max.x, align_);
   }
   float align() const { return align_; }

private:
   float align_;
};

template <typename Subject>
class valign_element : public proxy<Subject> {
public:
   valign_element(float align, Subject subject) : proxy<Subject>(std::move(subject)), align_(align)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      auto l = this->subject().limits(ctx);
      l.max.y = full_extent;
      return l;
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return this->subject().fill_limits(ctx);
   }
   void prepare_subject(context& ctx) override
   {
      auto l = this->subject().limits(ctx);
      detail::align_span(ctx.bounds.top, ctx.bounds.bottom, l.min.y, l.max.y, align_);
   }
   float align() const { return align_; }

private:
   float align_;
};

template <typename S>
auto halign(float align, S&& s)
{
   return halign_element<detail::subject_t<S>>(align, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto valign(float align, S&& s)
{
   return valign_element<detail::subject_t<S>>(align, detail::to_subject(std::forward<S>(s)));
}

template <typename S>
auto align_left(S&& s)
{
   return halign(0.0f, std::forward<S>(s));
}
template <typename S>
auto align_center(S&& s)
{
   return halign(0.5f, std::forward<S>(s));
}
template <typename S>
auto align_right(S&& s)
{
   return halign(1.0f, std::forward<S>(s));
}
template <typename S>
auto align_top(S&& s)
{
   return valign(0.0f, std::forward<S>(s));
}
template <typename S>
auto align_middle(S&& s)
{
   return valign(0.5f, std::forward<S>(s));
}
template <typename S>
auto align_bottom(S&& s)
{
   return valign(1.0f, std::forward<S>(s));
}
template <typename S>
auto align_center_middle(S&& s)
{
   return halign(0.5f, valign(0.5f, std::forward<S>(s)));
}
template <typename S>
auto align_center_top(S&& s)
{
   return halign(0.5f, valign(0.0f, std::forward<S>(s)));
}

}  // namespace cycfi::elements
