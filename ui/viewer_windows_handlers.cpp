/*
 * Adapts four server-message slots to functions taking a raw pointer and a 16-bit length.
 */
#include "ui/viewer_windows_handlers.hpp"

#include "ui/dialogs.hpp"
#include "ui/viewer_windows.hpp"

namespace ui {

namespace {

// Application messages carry at most 65,535 bytes (a 16-bit length).
std::uint16_t length_of(payload_view payload)
{
   // The cast keeps the low 16 bits, so a 65,536-byte payload would be passed on as length 0.
   return static_cast<std::uint16_t>(payload.size());
}

}  // namespace

void add_viewer_handlers(message_handlers& handlers, cycfi::elements::view_ptr const& view)
{
   // Each closure captures view by copy, because the handlers run after this call's reference may
   // have gone.
   handlers.table = [view](payload_view p) { table_viewer(p.data(), length_of(p), view); };
   handlers.selection_dialog = [view](payload_view p) {
      power_selector(p.data(), length_of(p), view);
   };
   handlers.alarms = [view](payload_view p) { alarm_viewer(p.data(), length_of(p), view); };
   handlers.form = [view](payload_view p) { request_input(p.data(), length_of(p), view); };
}

}  // namespace ui
