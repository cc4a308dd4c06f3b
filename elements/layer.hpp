// Layers: children on top of each other, all in the same bounds. The first
// child is on top: it is drawn last and gets the pointer first.
// Every child fills the whole layer, so the layer grows only as far as each
// child may: the frame of a group and the panel of a dialog, which take any
// size, follow the limits of the content they surround.
#pragma once

#include "elements/composite.hpp"

namespace cycfi::elements {

class layer_element : public composite_base {
public:
   view_limits limits(basic_context const& ctx) const override;
   void layout(context const& ctx) override;
   void draw(context const& ctx) override;  // last child first
};

using layer_composite = vector_composite<layer_element>;

template <typename... E>
auto layer(E&&... elements)
{
   return array_composite<sizeof...(E), layer_element>(
      detail::to_element_ptrs(std::forward<E>(elements)...));
}

}  // namespace cycfi::elements
