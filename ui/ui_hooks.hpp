// Wires the user interface into the connection loop: its status pages,
// questions and error dialog, the serial-number box, the end-of-session
// clearing, and the handlers of the server messages that the main window
// shows (0, 2, 4, 7, 11, 12; 9 is the core's).
#pragma once

#include "core/message_dispatch.hpp"
#include "elements/view.hpp"

#include <string>

namespace ui {

namespace el = cycfi::elements;

// Connection thread, with ui_mutex held: posts a status page with the text.
// The page is built anew only when the text changes, and the view shows it
// again only when something else has replaced it.
void post_status_page(el::view_ptr const& view, std::string const& text);

// The handlers of one session for the main view.
message_handlers controls_message_handlers(el::view_ptr const& view);

// Fills the connection loop's hooks for the main view (all but
// message_handlers_for, which main composes with the viewers' handlers).
// Call before the loop starts.
void install_connloop_hooks();

}  // namespace ui
