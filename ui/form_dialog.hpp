// Server message 8: a form of questions, one dialog each, shown one after
// the other. The last "OK" sends every answer in one request whose command
// byte the server chose; "Cancel" anywhere abandons the form.
#pragma once

#include "elements/element.hpp"
#include "elements/view.hpp"
#include "ui/form_dialog_json.hpp"

#include <cstdint>
#include <functional>

namespace viewers {

namespace el = cycfi::elements;

// Connection thread: reads the form and hands its first question's dialog
// to the view's popup opening, and keeps the form's "OK" action as the
// newest form's. A message that cannot be read shows nothing and leaves the
// newest form's action as it was.
void request_input(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread: starts a form on view and returns its "OK" action (what
// request_input stores) after handing the first dialog to the view.
std::function<void()> start_form(form_request form, el::view_ptr const& view);

}  // namespace viewers
