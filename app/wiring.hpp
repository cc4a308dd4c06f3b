// The wiring of the whole program, in one place: the table of handlers of
// the server's application messages, the connection loop's hooks, the
// update check's hooks and the control page's actions. No other file
// connects the layers.
#pragma once

#include "core/message_dispatch.hpp"
#include "elements/view_fwd.hpp"

namespace el = cycfi::elements;

// The handlers of one session for the main view, one row per message type
// in type order. Connection thread, at the start of each session.
message_table main_view_messages(el::view_ptr const& view);

// Fills the connection loop's hooks, the update check's hooks and the
// control page's actions for the main view. stop_app ends the application
// loop. Main thread, before the connection loop and the first update check
// start.
void wire_program(void (*stop_app)());

// Starts an update check on a detached thread of its own, beside any check
// already running. silent: see check_for_update. Any thread.
void start_update_check(el::view_ptr const& view, bool silent);
