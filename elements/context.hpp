// What an element gets when it is measured, laid out, drawn or sent an
// event: the view, the canvas and (for all but measuring) its bounds.
#pragma once

#include "elements/canvas.hpp"
#include "host/base_view.hpp"

#include <algorithm>

namespace cycfi::elements {

class view;
class element;

class basic_context {
public:
   basic_context(elements::view& v, elements::canvas& c) : view(v), canvas(c) {}

   elements::view& view;
   elements::canvas& canvas;
};

class context : public basic_context {
public:
   // The root context of a view: bounds are the whole view.
   context(elements::view& v, elements::canvas& c, element* e, rect b)
      : basic_context(v, c), element(e), bounds(b), clip(b)
   {}

   // A child's context: same view, canvas and visible area.
   context(context const& parent_, elements::element* e, rect b)
      : basic_context(parent_.view, parent_.canvas), element(e), parent(&parent_), bounds(b),
        clip(parent_.clip)
   {}

   context(context const&) = default;
   context& operator=(context const&) = delete;

   elements::element* element = nullptr;
   context const* parent = nullptr;
   rect bounds;  // the element's bounds, view coordinates
   rect clip;    // the part of the view that is visible here (scrollers narrow it)
};

// Geometry helpers on the host's rect.
inline bool intersects(rect a, rect b)
{
   return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline rect intersection(rect a, rect b)
{
   return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
}
inline rect shrink(rect r, float by)
{
   return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}
inline rect move_to(rect r, float x, float y) { return {x, y, x + r.width(), y + r.height()}; }
inline point center_point(rect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace cycfi::elements
