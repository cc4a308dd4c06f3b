#include "ui/controls_refresh.hpp"

#include <system_error>
#include <thread>

namespace controls {
namespace {

// UI thread: the claim goes back before the flags are read, so a message 0
// arriving in between starts a new waiting thread rather than being lost.
void deferred_controls_on_ui(refresh_state state, show_function const& show)
{
   state.wait_claim.release();
   show(state.pending_flags.load());
}

void start_waiting_thread(refresh_state state, post_function post,
                          show_function show)
{
   try {
      std::thread([state, post = std::move(post), show = std::move(show)] {
         std::lock_guard lock(state.ui_mutex);
         post([state, show] { deferred_controls_on_ui(state, show); });
      }).detach();
   }
   catch (std::system_error const&) {
      // No thread: give the claim back so the next message 0 tries again.
      state.wait_claim.release();
      throw;
   }
}

}  // namespace

void request_controls(refresh_state state, post_function post,
                      show_function show, std::uint8_t flags)
{
   std::unique_lock lock(state.ui_mutex, std::try_to_lock);
   state.server_msg_shown.store(false);
   if (lock.owns_lock()) {
      post([show = std::move(show), flags] { show(flags); });
      return;
   }
   state.pending_flags.store(flags);
   if (state.wait_claim.try_acquire())
      start_waiting_thread(state, std::move(post), std::move(show));
}

}  // namespace controls
