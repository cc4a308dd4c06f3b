#include "elements/tile.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cycfi::elements {
namespace {

// Shares the space along one axis: every child gets its minimum, the rest
// goes out in proportion to stretch, never past a child's maximum; what a
// capped child cannot take goes round again to the others.
std::vector<float> share_space(std::vector<view_limits> const& limits,
                               std::vector<float> const& stretch, float space, bool horizontal)
{
   std::size_t n = limits.size();
   std::vector<float> sizes(n);
   float used = 0;
   for (std::size_t i = 0; i < n; ++i) {
      sizes[i] = horizontal ? limits[i].min.x : limits[i].min.y;
      used += sizes[i];
   }
   float extra = space - used;
   std::vector<bool> open(n);
   for (std::size_t i = 0; i < n; ++i) {
      float max = horizontal ? limits[i].max.x : limits[i].max.y;
      open[i] = stretch[i] > 0 && max > sizes[i];
   }
   while (extra > 0.01f) {
      float total_stretch = 0;
      for (std::size_t i = 0; i < n; ++i)
         if (open[i])
            total_stretch += stretch[i];
      if (total_stretch <= 0)
         break;
      float given = 0;
      for (std::size_t i = 0; i < n; ++i) {
         if (!open[i])
            continue;
         float max = horizontal ? limits[i].max.x : limits[i].max.y;
         float want = extra * stretch[i] / total_stretch;
         float take = std::min(want, max - sizes[i]);
         sizes[i] += take;
         given += take;
         if (sizes[i] >= max)
            open[i] = false;
      }
      extra -= given;
      if (given <= 0.01f)
         break;
   }
   return sizes;
}

// Along the tile the limits add up: the tile can use the space only as far
// as its children can. Across it a child that cannot grow sits at the side
// (vtile) or in the middle (htile) of a larger tile, so the tile grows as
// far as its tightest child allows and, past that, as far as any child can
// fill: one child of fixed size never stops the others, nor the window
// around them, from growing. Children that only place a subject in free
// space (alignments) follow the others: a dialog's right-aligned buttons
// under its text keep the dialog at the text's width, and a column of
// centred buttons may still widen. `fill` asks for the tile's own fill
// limits instead: what its children fill.
template <bool horizontal>
view_limits tile_limits(composite_base const& c, basic_context const& ctx, bool fill)
{
   view_limits l{{0, 0}, {0, 0}};
   float& along_min = horizontal ? l.min.x : l.min.y;
   float& along_max = horizontal ? l.max.x : l.max.y;
   float& across_min = horizontal ? l.min.y : l.min.x;
   float& across_max = horizontal ? l.max.y : l.max.x;
   auto const across = [](view_limits const& cl) { return horizontal ? cl.max.y : cl.max.x; };
   float tightest = fill ? 0 : full_extent;
   float filled = 0;
   std::vector<float> child_across(c.size());
   for (std::size_t i = 0; i < c.size(); ++i) {
      auto cl = fill ? c.at(i).fill_limits(ctx) : c.at(i).limits(ctx);
      along_min += horizontal ? cl.min.x : cl.min.y;
      along_max += horizontal ? cl.max.x : cl.max.y;
      across_min = std::max(across_min, horizontal ? cl.min.y : cl.min.x);
      child_across[i] = across(cl);
      if (fill)
         filled = std::max(filled, child_across[i]);
      else
         tightest = std::min(tightest, child_across[i]);
   }
   // What a child fills never exceeds its limits, so its fill limits are
   // asked for only where they could widen the tile past its tightest child:
   // each element's limits are worked out once when nothing caps the tile.
   float const least = std::max(tightest, across_min);
   if (!fill && least < full_extent) {
      for (std::size_t i = 0; i < c.size(); ++i)
         if (child_across[i] > std::max(least, filled))
            filled = std::max(filled, across(c.at(i).fill_limits(ctx)));
   }
   along_min = std::min(along_min, full_extent);
   along_max = std::min(along_max, full_extent);
   across_max = std::min(std::max(least, filled), full_extent);
   if (c.size() == 0)
      across_max = 0;
   return l;
}

template <bool horizontal>
void tile_layout(composite_base& c, std::vector<rect>& bounds, context const& ctx)
{
   std::size_t n = c.size();
   std::vector<view_limits> limits(n);
   std::vector<float> stretch(n);
   for (std::size_t i = 0; i < n; ++i) {
      limits[i] = c.at(i).limits(ctx);
      auto s = c.at(i).stretch();
      stretch[i] = horizontal ? s.x : s.y;
   }
   rect const& b = ctx.bounds;
   auto sizes = share_space(limits, stretch, horizontal ? b.width() : b.height(), horizontal);
   bounds.resize(n);
   // Boundaries fall on whole pixels, so lines and text stay crisp.
   double pos = horizontal ? b.left : b.top;
   for (std::size_t i = 0; i < n; ++i) {
      float from = static_cast<float>(std::round(pos));
      float to = static_cast<float>(std::round(pos + sizes[i]));
      if constexpr (horizontal) {
         // A child lower than the row sits in its middle (a "%" beside a box).
         float h = std::min(b.height(), std::max(limits[i].max.y, limits[i].min.y));
         float top = b.top + std::round((b.height() - h) / 2);
         bounds[i] = {from, top, to, top + h};
      } else {
         float w = std::min(b.width(), std::max(limits[i].max.x, limits[i].min.x));
         bounds[i] = {b.left, from, b.left + w, to};
      }
      pos += sizes[i];
      c.at(i).layout(context(ctx, &c.at(i), bounds[i]));
   }
}

}  // namespace

view_limits vtile_element::limits(basic_context const& ctx) const
{
   return tile_limits<false>(*this, ctx, false);
}

view_limits vtile_element::fill_limits(basic_context const& ctx) const
{
   return tile_limits<false>(*this, ctx, true);
}

void vtile_element::layout(context const& ctx) { tile_layout<false>(*this, bounds_, ctx); }

view_limits htile_element::limits(basic_context const& ctx) const
{
   return tile_limits<true>(*this, ctx, false);
}

view_limits htile_element::fill_limits(basic_context const& ctx) const
{
   return tile_limits<true>(*this, ctx, true);
}

void htile_element::layout(context const& ctx) { tile_layout<true>(*this, bounds_, ctx); }

}  // namespace cycfi::elements
