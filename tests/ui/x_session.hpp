// Test helper for the viewer windows on the test command's X server: the
// host's event loop on the test's main thread while a scenario runs on a
// thread of its own, work run on the UI thread with its result handed
// back, and a display connection of the scenario's own to find and close
// windows as a window manager would.
#pragma once

#include "elements/view.hpp"
#include "host/app.hpp"
#include "host/host_state.hpp"
#include "host/window.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/x_display.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ui_test {

namespace el = cycfi::elements;
using namespace std::chrono_literals;

// Runs the event loop here until the scenario, run on its own thread, ends.
// The host's connection is synced first (see sync_host), so the scenario
// finds the windows made before as the server has them.
inline void run_loop_with(el::app& app, std::function<void()> scenario)
{
   XSync(el::process_display(), False);
   el::rearm_app();
   std::exception_ptr failure;
   std::thread worker([&] {
      try {
         scenario();
      } catch (...) {
         failure = std::current_exception();
      }
      app.stop();
   });
   app.run();
   worker.join();
   if (failure)
      std::rethrow_exception(failure);
}

// Runs f on the UI thread (through the view) and returns its result.
template <typename F>
auto on_ui(el::view& view, F f)
{
   using result = decltype(f());
   auto task = std::make_shared<std::packaged_task<result()>>(std::move(f));
   auto future = task->get_future();
   view.post([task] { (*task)(); });
   if (future.wait_for(test_support::patience) != std::future_status::ready)
      throw std::runtime_error("the UI thread did not run the work");
   return future.get();
}

// Waits, through the UI thread, until the X server has processed every
// request the host's connection sent so far: windows made, named, resized
// or destroyed. The host only flushes, and the server does not order the
// requests of two clients, so the scenario syncs the host before it reads
// the host's windows on its own connection.
inline void sync_host(el::view& view)
{
   on_ui(view, [] {
      XSync(el::process_display(), False);
      return 0;
   });
}

// Waits for a condition, generously (the suite runs on loaded machines).
using test_support::wait_until;

// The scenario's own connection to the server.
class x_connection : public test_support::x_display {
public:
   geometry window_geometry(test_support::x_window w) { return geometry_of(w); }
   int screen_height()
   {
      auto* display = static_cast<Display*>(raw());
      return DisplayHeight(display, DefaultScreen(display));
   }
   // The close request a window manager sends (WM_DELETE_WINDOW).
   void request_close(test_support::x_window w) { send_delete_window(w); }
};

}  // namespace ui_test
