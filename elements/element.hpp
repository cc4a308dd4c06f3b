// The element model: everything on screen is an element. An element knows
// its size limits, is laid out into bounds, draws itself on a canvas and may
// take pointer, key and text events. Elements are held by shared pointers;
// only the UI thread changes one that may be on screen, but any thread may
// build new ones.
#pragma once

#include "elements/context.hpp"
#include "host/base_view.hpp"

#include <memory>
#include <type_traits>

namespace cycfi::elements {

// How much of the extra space a tile gives an element (0: none).
struct view_stretch {
   float x = 1;
   float y = 1;
};

class element : public std::enable_shared_from_this<element> {
public:
   element() = default;
   element(element const&) : std::enable_shared_from_this<element>() {}
   element& operator=(element const&) { return *this; }
   virtual ~element() = default;

   // Display
   virtual view_limits limits(basic_context const& ctx) const;  // default: any size
   // The limits of what the element fills with something of its own: its
   // limits, less the free space that an alignment only places its subject
   // in. A tile takes its size across from them (default: limits).
   virtual view_limits fill_limits(basic_context const& ctx) const;
   virtual view_stretch stretch() const;                    // default {1, 1}
   virtual void layout(context const& ctx);                 // place children in ctx.bounds
   virtual void draw(context const& ctx);                   // default: nothing
   virtual element* hit_test(context const& ctx, point p);  // this when p is inside

   // Control. click gets both the press (btn.down) and the release; return
   // true when the element took the event.
   virtual bool wants_control() const;  // takes pointer input at all
   virtual bool click(context const& ctx, mouse_button btn);
   virtual void drag(context const& ctx, mouse_button btn);
   virtual bool key(context const& ctx, key_info k);
   virtual bool text(context const& ctx, text_info info);
   virtual bool cursor(context const& ctx, point p, cursor_tracking status);

   // Enable state: a disabled element takes no input and draws dimmed.
   virtual void enable(bool state = true);
   virtual bool is_enabled() const;

   // Keyboard focus
   virtual bool wants_focus() const;
   virtual void begin_focus();
   virtual void end_focus();

private:
   bool enabled_ = true;
};

using element_ptr = std::shared_ptr<element>;

// An element of nothing: takes no space of its own and draws nothing.
element_ptr empty();

namespace detail {
template <typename T>
struct is_shared_ptr : std::false_type {};
template <typename T>
struct is_shared_ptr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

// A value element moved into a new shared object; a shared pointer passes.
template <typename E>
auto share(E&& e)
{
   using type = std::decay_t<E>;
   if constexpr (detail::is_shared_ptr<type>::value)
      return type(std::forward<E>(e));
   else
      return std::make_shared<type>(std::forward<E>(e));
}

// The selection interface of list rows.
class selectable {
public:
   virtual ~selectable() = default;
   virtual bool is_selected() const = 0;
   virtual void select(bool state) = 0;
};

}  // namespace cycfi::elements
