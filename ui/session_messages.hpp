// The main window's part in the server messages that change the session's
// state on screen: the activity indicator (4), the known ids (11) and the
// inverter selector (12), and the clearing of that state when a session
// ends. Each message function runs on the connection thread, copies what
// it needs and posts the work to the UI thread.
#pragma once

#include "core/message_dispatch.hpp"
#include "elements/view_fwd.hpp"

namespace ui {

namespace el = cycfi::elements;

// Message 4: active (the byte 1) starts an idle indicator, inactive (any
// other byte) stops a running one (busy_bar_change).
void post_busy(el::view_ptr const& view, bool active);

// Message 11: the ids become known_ids.
void post_known_ids(el::view_ptr const& view, payload_view ids);

// Message 12: fewer than 6 bytes open a selector dialog; an id and its name
// are listed unless listed already.
void post_inverter_message(el::view_ptr const& view, payload_view payload);

// UI thread, at the end of every session: forgets the known ids and the
// listed inverters and empties the serial-number box.
void clear_session_on_ui();

}  // namespace ui
