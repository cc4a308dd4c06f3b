// The arithmetic of margins and alignment, shared by their templates.
#include "elements/align.hpp"
#include "elements/margin.hpp"

#include <algorithm>

namespace cycfi::elements::detail {

view_limits add_margin(view_limits l, rect m)
{
   float dx = m.left + m.right, dy = m.top + m.bottom;
   l.min.x += dx;
   l.min.y += dy;
   // The cap keeps an unbounded subject at full_extent.
   l.max.x = std::min(l.max.x + dx, full_extent);
   l.max.y = std::min(l.max.y + dy, full_extent);
   return l;
}

rect inset(rect b, rect m)
{
   rect r{b.left + m.left, b.top + m.top, b.right - m.right, b.bottom - m.bottom};
   // Oversized margins give an empty rect, not an inverted one: 0 to 10 with 8 on each side
   // becomes 8 to 8.
   r.right = std::max(r.right, r.left);
   r.bottom = std::max(r.bottom, r.top);
   return r;
}

void align_span(float& lo, float& hi, float min, float max, float align)
{
   float space = hi - lo;
   // A span of 100 with max 40 and align 0.5 becomes 30 to 70. A min above the space wins, and hi
   // then moves outwards.
   float size = std::max(min, std::min(space, max));
   lo += std::max(0.0f, space - size) * align;
   hi = lo + size;
}

}  // namespace cycfi::elements::detail
