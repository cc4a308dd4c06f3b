/*
 * Stacks children in one shared rect. Limits combine those of the children, layout records one
 * bounds entry per child, and draw and its clip test read those entries, so a layout must come
 * before anything is drawn.
 */
#include "elements/layer.hpp"

#include <algorithm>

namespace cycfi::elements {

view_limits layer_element::limits(basic_context const& ctx) const
{
   view_limits l{{0, 0}, {full_extent, full_extent}};
   for (std::size_t i = 0; i < size(); ++i) {
      auto cl = at(i).limits(ctx);
      l.min.x = std::max(l.min.x, cl.min.x);
      l.min.y = std::max(l.min.y, cl.min.y);
      l.max.x = std::min(l.max.x, cl.max.x);
      l.max.y = std::min(l.max.y, cl.max.y);
   }
   // The minimum wins a conflict: a child needing 80 beside one allowing 50 gives 80 for both.
   l.max.x = std::max(l.max.x, l.min.x);
   l.max.y = std::max(l.max.y, l.min.y);
   return l;
}

void layer_element::layout(context const& ctx)
{
   bounds_.assign(size(), ctx.bounds);
   for (std::size_t i = 0; i < size(); ++i)
      at(i).layout(context(ctx, &at(i), ctx.bounds));
}

void layer_element::draw(context const& ctx)
{
   // The first child is on top, so it is drawn last.
   for (std::size_t i = std::min(size(), bounds_.size()); i-- > 0;) {
      if (!intersects(bounds_[i], ctx.clip))
         continue;
      at(i).draw(context(ctx, &at(i), bounds_[i]));
   }
}

}  // namespace cycfi::elements
