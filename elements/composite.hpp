// Composites: elements made of a sequence of child elements. The layout
// (tile or layer) fills in each child's bounds; the composite then routes
// drawing, hit testing, pointer, key and focus to its children.
#pragma once

#include "elements/element.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace cycfi::elements {

class composite_base : public element {
public:
   virtual std::size_t size() const = 0;
   virtual element& at(std::size_t index) const = 0;
   bool empty() const { return size() == 0; }

   // The child bounds of the last layout, view coordinates.
   rect bounds_of(std::size_t index) const;

   void draw(context const& ctx) override;
   element* hit_test(context const& ctx, point p) override;

   bool wants_control() const override;
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;
   bool text(context const& ctx, text_info info) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;

   void enable(bool state = true) override;  // every child
   bool is_enabled() const override;         // any child enabled
   bool wants_focus() const override;
   void begin_focus() override;
   void end_focus() override;

   // The child that has the focus, or -1.
   int focus_index() const { return focus_; }
   void focus(std::size_t index);

protected:
   friend bool focus_first(element& e);
   // The index of the child that a point hits, topmost first, or -1.
   virtual int hit_index(context const& ctx, point p) const;
   std::vector<rect> bounds_;  // filled by the layout

private:
   int focus_ = -1;
   int click_tracking_ = -1;
   int hover_ = -1;
};

// Marks the path to the first element under e that wants the focus as the
// focused path of every composite on it (without calling begin_focus), so
// that a later begin_focus reaches it. True when there is such an element.
bool focus_first(element& e);

// A composite whose children live in Container (std::vector<element_ptr> or
// std::array<element_ptr, N>) and whose layout is Base's.
template <typename Container, typename Base>
class composite : public Base, public Container {
public:
   composite() = default;
   explicit composite(Container c) : Container(std::move(c)) {}

   std::size_t size() const override { return Container::size(); }
   element& at(std::size_t index) const override { return *(*this)[index]; }

   using Container::begin;
   using Container::end;
};

template <std::size_t N, typename Base>
using array_composite = composite<std::array<element_ptr, N>, Base>;

template <typename Base>
using vector_composite = composite<std::vector<element_ptr>, Base>;

namespace detail {
template <typename... E>
std::array<element_ptr, sizeof...(E)> to_element_ptrs(E&&... e)
{
   return {element_ptr(share(std::forward<E>(e)))...};
}
}  // namespace detail

}  // namespace cycfi::elements
