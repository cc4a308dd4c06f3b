// Helpers for the tests that run the host on the X server the test command
// started: a view that records what it receives, a driver that runs the
// event loop while a scenario runs on another thread, and runners for
// xdotool and for a connection of the test's own.
//
// Tests run in parallel on one server, without a window manager. Windows
// that must be seen (screenshots, exposures, pointer input) sit right of
// x 700, each test in its own place, because the program's windows that
// other tests open cover 20..680 from the left; windows that take keys by id
// or only need polling sit to the left and may be covered.
#pragma once

#include "host/app.hpp"
#include "host/base_view.hpp"
#include "host/window.hpp"

#include "tests/support/wait.hpp"
#include "tests/support/x_display.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host_test {

using namespace cycfi::elements;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// One call the host made on a view. `what` is "key", "text", "click",
// "drag", "cursor", "focus".
struct received {
   std::string what;
   int code = 0;    // key code, character, button (0 left, 1 middle, 2 right)
   int detail = 0;  // key action, click count, tracking state, focus 1 in / 0 out
   int modifiers = 0;
   bool down = false;
   point pos;
};

std::string describe(received const& r);
std::string describe(std::vector<received> const& list);

// A view that records every call, paints with a settable painter and counts
// its draws and polls. The loop calls it on the UI thread; the scenario
// reads it from another, so every member is behind the lock.
class recording_view : public base_view {
public:
   explicit recording_view(window& win) : base_view(win) {}
   ~recording_view() override = default;

   std::vector<received> events() const;
   std::vector<received> events(std::string const& what) const;
   void clear();
   int draws() const;
   std::vector<clock_type::time_point> poll_times() const;
   void set_painter(std::function<void(cairo_t*)> painter);
   void set_on_poll(std::function<void()> hook);

   void draw(cairo_t* context) override;
   void click(mouse_button const& btn) override;
   void drag(mouse_button const& btn) override;
   void cursor(point p, cursor_tracking status) override;
   bool key(key_info const& k) override;
   bool text(text_info const& info) override;
   void begin_focus() override;
   void end_focus() override;
   void poll() override;

   using base_view::host_redraw;

private:
   void add(received r);

   mutable std::mutex mutex_;
   std::vector<received> events_;
   std::vector<clock_type::time_point> polls_;
   int draws_ = 0;
   std::function<void(cairo_t*)> painter_;
   std::function<void()> on_poll_;
};

// Waits until the X server has processed every request the host's
// connection sent so far (windows made, named, mapped, resized, hints and
// event masks set). The host only flushes, and the server does not order
// the requests of two clients: a test syncs the host before it reads the
// host's windows on a connection of its own. UI thread only: before the
// loop runs, or from a view's poll while it runs.
void sync_host();

// Runs the event loop on this thread until the scenario, run on a thread of
// its own, returns. The host is synced first, so the scenario finds the
// windows and views made before as the server has them.
void run_loop_with(app& the_app, std::function<void()> scenario);

// Waits until the running loop has handed the view every event that the
// server had sent the host when this was called: input made by an xdotool
// that has ended, or by the test's own synced connection, has all arrived.
// The view's poll hook is this wait's while it lasts. False after the
// timeout, with the loop stuck.
bool wait_loop_caught_up(recording_view& view);

// Waits until the condition holds; false after the timeout (generous: the
// suite runs on loaded machines).
bool wait_until(std::function<bool()> condition,
                std::chrono::milliseconds timeout = test_support::patience);

// Runs a program (searched on PATH) with its arguments and waits for it;
// returns its exit status, or -1 when it could not run.
int run_program(std::vector<std::string> const& argv);
int xdotool(std::vector<std::string> const& args);

// A display connection of the scenario's own (the host's connection belongs
// to the UI thread).
class x_connection : public test_support::x_display {
public:
   Display* get() const { return static_cast<Display*>(raw()); }
};

Window x_window_of(window const& win);

// Puts each keysym that no key carries yet on an unused key, so xdotool
// types it without remapping a key while the host reads it. The keys stay
// (other tests on the server may use them too).
void add_keys(std::vector<unsigned long> const& keysyms);

// Waits until the window is mapped and viewable (it may still be covered).
bool wait_mapped(Window w);

// Moves the pointer onto a window position and waits until the server has
// it there; other tests on the same server may move it too.
bool move_pointer(Window w, int x, int y);

// A pixel of a window as 0xRRGGBB, read back from the server.
unsigned long pixel_at(Display* display, Window w, int x, int y);

// The window's picture as rows of 0xRRGGBB pixels; empty when it cannot be
// read.
struct screenshot {
   int width = 0;
   int height = 0;
   std::vector<unsigned long> pixels;

   unsigned long at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
   // How many pixels of the area [x0, x1) x [y0, y1) differ from `colour`.
   int count_not(unsigned long colour, int x0, int y0, int x1, int y1) const;
};
screenshot take_screenshot(Window w);

}  // namespace host_test
