// The control page: four framed groups ("Settings", "Data", "Control",
// "Support") and the activity indicator, built whole from the capability
// flags of message 0 (the flags only enable or disable controls; the layout
// never changes), its power-limit boxes, and the rebuilding of the page for
// each capability message.
#pragma once

#include "elements/view_fwd.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>

namespace ui {

namespace el = cycfi::elements;

// What the page's "Check for updates" and "About" do. The program's wiring
// fills them before the first page is built; then the UI thread reads them.
struct control_page_actions {
   std::function<void(el::view_ptr const&)> check_for_updates;
   std::function<void(el::view_ptr const&)> open_about;
};
extern control_page_actions page_actions;

// UI thread only: builds the page; its buttons send their requests.
el::element_ptr make_controls(el::view_ptr const& view, std::uint8_t flags);

// Connection thread (message 0): rebuilds the page on the UI thread, at once
// or, while a worker's dialog is open, once that dialog has been answered.
// Never blocks.
void show_controls(el::view_ptr const& view, std::uint8_t flags);

// The two power-limit boxes of the control page: a percentage box that keeps
// a whole percentage from 0 to 100, the label "%" and a "Set" button. "Set"
// and Enter send the percentage times ten as request 13 or 17.

// UI thread. The box starts at "100"; only "Set" follows set_enabled, the
// percentage box (and so its Enter) always works.
el::element_ptr make_power_limit_box(std::string title, std::uint8_t command, bool set_enabled);

// Rebuilding the control page for each capability message without ever
// removing a worker's open dialog: the rebuild is posted only while holding
// the UI lock; when a worker holds it, one waiting thread posts the rebuild
// with the newest flags once the dialog has been answered.

// The process-wide pieces the refresh works on.
struct refresh_state {
   std::mutex& ui_mutex;                      // held by a worker's open dialog
   std::binary_semaphore& wait_claim;         // one waiting thread at a time
   std::atomic<std::uint8_t>& pending_flags;  // newest flags that had to wait
   std::atomic<bool>& server_msg_shown;       // cleared by every message 0
};

// Hands work to the UI thread (the view's io_context); returns at once.
using post_function = std::function<void(std::function<void()>)>;
// Builds the page from the flags and makes it the view's content; UI thread.
using show_function = std::function<void(std::uint8_t)>;

// Connection thread; never blocks.
void request_controls(refresh_state state, post_function post, show_function show,
                      std::uint8_t flags);

}  // namespace ui
