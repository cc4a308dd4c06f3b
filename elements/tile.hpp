// Tiles: children side by side (htile) or one above the other (vtile).
// A child narrower (vtile) than the tile sits at its left; one lower (htile)
// than the tile sits in its middle.
// Each child gets at least its minimum; the extra space is shared out in
// proportion to the children's stretch, never beyond a child's maximum.
// Limits: along the tile the children's add up; across it the tile grows
// as far as its tightest child allows and, past that, as far as any child
// fills, so a child of fixed size (a button's row under a table) never keeps
// the tile, or its window, from growing when another child can.
#pragma once

#include "elements/composite.hpp"

namespace cycfi::elements {

class vtile_element : public composite_base {
public:
   view_limits limits(basic_context const& ctx) const override;
   view_limits fill_limits(basic_context const& ctx) const override;
   void layout(context const& ctx) override;
};

class htile_element : public composite_base {
public:
   view_limits limits(basic_context const& ctx) const override;
   view_limits fill_limits(basic_context const& ctx) const override;
   void layout(context const& ctx) override;
};

using vtile_composite = vector_composite<vtile_element>;
using htile_composite = vector_composite<htile_element>;

// vtile(a, b, ...) and htile(a, b, ...): each argument a value element or a
// shared pointer to one.
template <typename... E>
auto vtile(E&&... elements)
{
   return array_composite<sizeof...(E), vtile_element>(
      detail::to_element_ptrs(std::forward<E>(elements)...));
}

template <typename... E>
auto htile(E&&... elements)
{
   return array_composite<sizeof...(E), htile_element>(
      detail::to_element_ptrs(std::forward<E>(elements)...));
}

}  // namespace cycfi::elements
