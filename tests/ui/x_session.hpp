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

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
inline void run_loop_with(el::app& app, std::function<void()> scenario)
{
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

// Waits for a condition, generously (the suite runs on loaded machines).
using test_support::wait_until;

// The scenario's own connection to the server.
class x_connection {
public:
   x_connection() : display_(XOpenDisplay(nullptr))
   {
      if (!display_)
         throw std::runtime_error("no X display for the test");
   }
   ~x_connection() { XCloseDisplay(display_); }
   x_connection(x_connection const&) = delete;
   x_connection& operator=(x_connection const&) = delete;

   // Top-level windows with exactly this name.
   std::vector<Window> windows_named(std::string const& name)
   {
      std::vector<Window> found;
      Window root_return, parent;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                      &count))
         return found;
      for (unsigned i = 0; i < count; ++i) {
         char* window_name = nullptr;
         if (XFetchName(display_, children[i], &window_name) && window_name) {
            if (name == window_name)
               found.push_back(children[i]);
            XFree(window_name);
         }
      }
      if (children)
         XFree(children);
      return found;
   }

   struct geometry {
      int x, y;
      unsigned width, height;
   };
   geometry window_geometry(Window w)
   {
      Window root;
      geometry g{};
      unsigned border, depth;
      XGetGeometry(display_, w, &root, &g.x, &g.y, &g.width, &g.height, &border, &depth);
      return g;
   }

   int screen_height() { return DisplayHeight(display_, DefaultScreen(display_)); }

   // The close request a window manager sends (WM_DELETE_WINDOW).
   void request_close(Window w)
   {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, w, False, NoEventMask, &e);
      XFlush(display_);
   }

private:
   Display* display_;
};

}  // namespace ui_test
