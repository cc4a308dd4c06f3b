/*
 * Supplies the behaviour an element has when a derived class overrides nothing: any size, nothing
 * drawn, and each event refused by returning false. It also provides the empty element.
 */
#include "elements/element.hpp"

namespace cycfi::elements {

view_limits element::limits(basic_context const&) const { return {}; }
// Calls the virtual limits, so overriding that one alone changes both.
view_limits element::fill_limits(basic_context const& ctx) const { return limits(ctx); }
view_stretch element::stretch() const { return {}; }
void element::layout(context const&) {}
void element::draw(context const&) {}

element* element::hit_test(context const& ctx, point p)
{
   // Only geometry counts here; wants_control and the enabled state are not consulted.
   return ctx.bounds.includes(p) ? this : nullptr;
}

bool element::wants_control() const { return false; }
bool element::click(context const&, mouse_button) { return false; }
void element::drag(context const&, mouse_button) {}
bool element::key(context const&, key_info) { return false; }
bool element::text(context const&, text_info) { return false; }
bool element::cursor(context const&, point, cursor_tracking) { return false; }

// Sets the flag only and requests no redraw.
void element::enable(bool state) { enabled_ = state; }
bool element::is_enabled() const { return enabled_; }

bool element::wants_focus() const { return false; }
void element::begin_focus() {}
void element::end_focus() {}

namespace {

// Takes no space and no input.
class empty_element final : public element {
public:
   // A zero maximum, unlike the default limits, also stops it from growing.
   view_limits limits(basic_context const&) const override { return {{0, 0}, {0, 0}}; }
   element* hit_test(context const&, point) override { return nullptr; }
};

}  // namespace

element_ptr empty() { return std::make_shared<empty_element>(); }

}  // namespace cycfi::elements
