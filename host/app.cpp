// The application object and the event loop: one X event at most per
// iteration, each followed by a pass of polls over every view, and a 50 ms
// wake-up so work posted from other threads runs even when X is quiet.
#include "host/app.hpp"
#include "host/events.hpp"
#include "host/host_state.hpp"

#include <poll.h>

#include <atomic>
#include <utility>
#include <vector>

namespace cycfi::elements {

namespace {

// Set before any code runs; cleared by stop from any thread.
std::atomic<bool> app_running{true};

constexpr int wake_up_ms = 50;

// Waits until the display has an event queued or 50 ms have passed. Returns
// whether an event is queued.
bool wait_for_event(Display* display)
{
   if (!display) {
      ::poll(nullptr, 0, wake_up_ms);
      return false;
   }
   if (XPending(display) > 0)
      return true;
   pollfd fd{ConnectionNumber(display), POLLIN, 0};
   if (::poll(&fd, 1, wake_up_ms) <= 0)
      return false;  // timeout, or a signal: the polls run either way
   // Readable is not yet an event: the bytes may be a part of one, or an
   // error that Xlib handles itself. XNextEvent would then block the posted
   // work until the next event, so ask again without blocking.
   return XPending(display) > 0;
}

// Polls every registered view. A poll runs posted work, which may open or
// close windows and destroy views, so the pass walks a snapshot and skips the
// views that left the registry on the way.
void poll_all_views()
{
   auto& registry = window_registry();
   std::vector<std::pair<Window, base_view*>> views(registry.begin(), registry.end());
   for (auto [id, view] : views) {
      auto it = registry.find(id);
      if (it != registry.end() && it->second == view && view)
         view->poll();
   }
}

}  // namespace

app::app(std::string name) : name_(std::move(name)) {}

void app::run()
{
   Display* display = process_display();
   for (;;) {
      if (wait_for_event(display)) {
         XEvent event;
         XNextEvent(display, &event);
         dispatch_event(event);
      }
      poll_all_views();
      if (!app_running.load())
         return;
   }
}

void app::stop() { app_running.store(false); }

void rearm_app() { app_running.store(true); }

}  // namespace cycfi::elements
