// Hooks the viewers and server dialogs into the dispatch of server messages:
// tables (3), selections (5), alarms (6) and forms (8).
#pragma once

#include "core/message_dispatch.hpp"
#include "elements/view.hpp"

namespace ui {

// Sets the four handlers; each runs on the connection thread and posts to
// view (the main view).
void add_viewer_handlers(message_handlers& handlers, cycfi::elements::view_ptr const& view);

}  // namespace ui
