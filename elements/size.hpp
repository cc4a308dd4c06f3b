// Size wrappers: fix or bound a subject's width and height.
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace cycfi::elements {

// Fixed width and height.
template <typename Subject>
class size_element : public proxy<Subject> {
public:
   size_element(extent size, Subject subject) : proxy<Subject>(std::move(subject)), size_(size) {}
   // Minimum and maximum are equal, so the subject's own limits play no part.
   view_limits limits(basic_context const&) const override { return {size_, size_}; }
   // Without this override, proxy_base would report the subject's fill limits instead of the fixed
   // size.
   view_limits fill_limits(basic_context const& ctx) const override { return limits(ctx); }
   // Keeps the top-left corner and replaces the other two edges, whatever space was given. A size
   // of 80 by 24 at (10, 10) yields right 90 and bottom 34, even in a cell 200 wide.
   void prepare_subject(context& ctx) override
   {
      ctx.bounds.right = ctx.bounds.left + size_.x;
      ctx.bounds.bottom = ctx.bounds.top + size_.y;
   }

private:
   extent size_;
};

// Fixed width, the subject's height limits.
template <typename Subject>
class hsize_element : public proxy<Subject> {
public:
   hsize_element(float width, Subject subject) : proxy<Subject>(std::move(subject)), width_(width)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      return fixed(this->subject().limits(ctx));
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return fixed(this->subject().fill_limits(ctx));
   }
   // Only the right edge moves; the height stays as the parent gave it.
   void prepare_subject(context& ctx) override { ctx.bounds.right = ctx.bounds.left + width_; }

private:
   // Overrides both ends of the subject's width range: with a width of 120, a range of 40 to 300
   // becomes 120 to 120, and so does one that starts at 200.
   view_limits fixed(view_limits l) const
   {
      l.min.x = l.max.x = width_;
      return l;
   }
   float width_;
};

// Fixed height, the subject's width limits.
template <typename Subject>
class vsize_element : public proxy<Subject> {
public:
   vsize_element(float height, Subject subject)
      : proxy<Subject>(std::move(subject)), height_(height)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      return fixed(this->subject().limits(ctx));
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return fixed(this->subject().fill_limits(ctx));
   }
   // Measured from the top, so spare height is left below the subject.
   void prepare_subject(context& ctx) override { ctx.bounds.bottom = ctx.bounds.top + height_; }

private:
   // The height counterpart of hsize_element's helper; limits and fill_limits both use it so that
   // they agree on the height.
   view_limits fixed(view_limits l) const
   {
      l.min.y = l.max.y = height_;
      return l;
   }
   float height_;
};

// At least this wide (the subject may still grow).
template <typename Subject>
class hmin_size_element : public proxy<Subject> {
public:
   // There is no prepare_subject override here, so the subject receives the full bounds, however
   // much wider than the minimum they are.
   hmin_size_element(float width, Subject subject)
      : proxy<Subject>(std::move(subject)), width_(width)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      return at_least(this->subject().limits(ctx));
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return at_least(this->subject().fill_limits(ctx));
   }

private:
   // Raises the minimum first, then lifts the maximum if it fell below it, so min never exceeds
   // max. With a width of 100, a subject range of 40 to 60 becomes 100 to 100, while 40 to 300
   // becomes 100 to 300.
   view_limits at_least(view_limits l) const
   {
      l.min.x = std::max(l.min.x, width_);
      l.max.x = std::max(l.max.x, l.min.x);
      return l;
   }
   float width_;
};

// At least this high.
template <typename Subject>
class vmin_size_element : public proxy<Subject> {
public:
   vmin_size_element(float height, Subject subject)
      : proxy<Subject>(std::move(subject)), height_(height)
   {}
   view_limits limits(basic_context const& ctx) const override
   {
      return at_least(this->subject().limits(ctx));
   }
   view_limits fill_limits(basic_context const& ctx) const override
   {
      return at_least(this->subject().fill_limits(ctx));
   }

private:
   // A subject that already asks for more keeps its own minimum: with a height of 30, a range of
   // 50 to 80 is unchanged, while 10 to 20 becomes 30 to 30.
   view_limits at_least(view_limits l) const
   {
      l.min.y = std::max(l.min.y, height_);
      l.max.y = std::max(l.max.y, l.min.y);
      return l;
   }
   float height_;
};

// The wrapper holds whatever detail::to_subject returns by value, and subject_t names that type;
// the factories below work the same way.
template <typename S>
auto fixed_size(extent size, S&& s)
{
   return size_element<detail::subject_t<S>>(size, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto hsize(float width, S&& s)
{
   return hsize_element<detail::subject_t<S>>(width, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto vsize(float height, S&& s)
{
   return vsize_element<detail::subject_t<S>>(height, detail::to_subject(std::forward<S>(s)));
}
// Sets a lower bound only; use hsize where the width must not grow.
template <typename S>
auto hmin_size(float width, S&& s)
{
   return hmin_size_element<detail::subject_t<S>>(width, detail::to_subject(std::forward<S>(s)));
}
template <typename S>
auto vmin_size(float height, S&& s)
{
   return vmin_size_element<detail::subject_t<S>>(height, detail::to_subject(std::forward<S>(s)));
}

}  // namespace cycfi::elements
