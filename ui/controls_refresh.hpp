// Rebuilding the control page for each capability message without ever
// removing a worker's open dialog: the rebuild is posted only while holding
// the UI lock; when a worker holds it, one waiting thread posts the rebuild
// with the newest flags once the dialog has been answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>

namespace controls {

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
void request_controls(refresh_state state, post_function post,
                      show_function show, std::uint8_t flags);

}  // namespace controls
