// Server message 5: the server asks the user to choose one of its options.
// "OK" answers with the low 8 bits of the chosen option's id, after a
// confirmation when the server sent one; "Cancel" answers nothing.
#pragma once

#include "elements/element.hpp"
#include "elements/view.hpp"
#include "ui/selection_dialog_json.hpp"

#include <cstdint>
#include <string>

namespace viewers {

namespace el = cycfi::elements;

// Connection thread: reads the message and hands its dialog to the view's
// popup opening. A message that cannot be read shows nothing.
void power_selector(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread (the elements are new): the dialog for a request, ready for
// the popup opening on view.
el::element_ptr make_selection_dialog(selection_request request, el::view_ptr const& view);

// A server dialog's text: wrapped at the theme's message width, as tall as
// it needs (at least the theme's message height), 20 pixels from the left.
el::element_ptr server_text(std::string text);

// The colour of the server dialogs' "OK" buttons.
constexpr el::color server_ok_colour = {0.0f, 0.0f, 1.0f, 0.4f};

}  // namespace viewers
