// The serial-number box and the submission of an inverter's serial number:
// 12 decimal digits or a valid serial text select that inverter (request
// 255); anything else tells the user "Invalid serial number!". UI thread,
// except where said.
#pragma once

#include "elements/view.hpp"

#include <string>
#include <string_view>

namespace el = cycfi::elements;

constexpr char const invalid_serial_text[] = "Invalid serial number!";

// Builds serial_input unless it exists. Connection thread, before the first
// session (so before any page can place it).
void ensure_serial_input();

// Gives the box this page's Enter handler (apply_serial with view) and its
// text filter.
void install_serial_handlers(el::view_ptr const& view);

// Sends request 255 for the text, or opens the alert on view. The box is
// left as it is.
void apply_serial(el::view_ptr const& view, std::string_view text);

// A pick from the drop-down or the selector: the text goes into the box
// through its filter, and what the box then holds is submitted.
void submit_pick(el::view_ptr const& view, std::string_view picked);

// The end of a session empties the box.
void clear_serial_input();
