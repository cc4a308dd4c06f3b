/*
 * Records what a view receives and runs the event loop on the calling thread while a scenario acts
 * and checks on another. Input handlers append one entry each under the view's lock, and the
 * scenario reads copies. The painter and the poll hook are copied under that lock but called after
 * it is released. The host's own connection is touched only on the UI thread, before the loop
 * starts or from the poll hook. Input comes from a separate xdotool process, and its results are
 * read back from the server over other connections.
 */
#include "x_test_support.hpp"
#include "host/host_state.hpp"
#include "tests/support/process.hpp"
#include "tests/support/x_display.hpp"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace host_test {

// The position is left out, and only clicks say down or up: a single left press without modifiers
// reads "click 0 1 0 down".
std::string describe(received const& r)
{
   std::ostringstream out;
   out << r.what << ' ' << r.code << ' ' << r.detail << ' ' << r.modifiers;
   if (r.what == "click")
      out << (r.down ? " down" : " up");
   return out.str();
}

// Each entry ends with "; ", the last one too, and an empty list gives an empty string.
std::string describe(std::vector<received> const& list)
{
   std::string result;
   for (auto const& r : list)
      result += describe(r) + "; ";
   return result;
}

std::vector<received> recording_view::events() const
{
   // The copy is made before the lock is released, so the caller can walk it while the loop goes
   // on recording.
   std::lock_guard lock(mutex_);
   return events_;
}

std::vector<received> recording_view::events(std::string const& what) const
{
   std::lock_guard lock(mutex_);
   std::vector<received> result;
   for (auto const& e : events_)
      if (e.what == what)
         result.push_back(e);
   return result;
}

// Only the recorded events go; draws and poll times keep accumulating, so tests compare those
// before and after.
void recording_view::clear()
{
   std::lock_guard lock(mutex_);
   events_.clear();
}

int recording_view::draws() const
{
   std::lock_guard lock(mutex_);
   return draws_;
}

std::vector<clock_type::time_point> recording_view::poll_times() const
{
   std::lock_guard lock(mutex_);
   return polls_;
}

// Asks for no redraw: the new painter is used from the next draw on.
void recording_view::set_painter(std::function<void(cairo_t*)> painter)
{
   std::lock_guard lock(mutex_);
   painter_ = std::move(painter);
}

// A poll that already copied the old hook may still run it once after this returns, so whatever a
// hook captures must outlive that call.
void recording_view::set_on_poll(std::function<void()> hook)
{
   std::lock_guard lock(mutex_);
   on_poll_ = std::move(hook);
}

void recording_view::add(received r)
{
   std::lock_guard lock(mutex_);
   events_.push_back(r);
}

void recording_view::draw(cairo_t* context)
{
   // The painter runs without the lock, so it may call this view's own methods; the mutex is not
   // recursive and would deadlock otherwise.
   std::function<void(cairo_t*)> painter;
   {
      std::lock_guard lock(mutex_);
      // Counted before painting, so a higher count does not yet mean that the new pixels are on
      // the server.
      ++draws_;
      painter = painter_;
   }
   if (painter) {
      painter(context);
   } else {
      cairo_set_source_rgb(context, 1, 1, 1);
      cairo_paint(context);
   }
}

void recording_view::click(mouse_button const& b)
{
   add({"click", b.state, b.num_clicks, b.modifiers, b.down, b.pos});
}

void recording_view::drag(mouse_button const& b)
{
   add({"drag", b.state, b.num_clicks, b.modifiers, b.down, b.pos});
}

void recording_view::cursor(point p, cursor_tracking status)
{
   add({"cursor", 0, static_cast<int>(status), 0, false, p});
}

bool recording_view::key(key_info const& k)
{
   add({"key", static_cast<int>(k.key), static_cast<int>(k.action), k.modifiers, false, {}});
   return true;
}

bool recording_view::text(text_info const& info)
{
   add({"text", static_cast<int>(info.codepoint), 0, info.modifiers, false, {}});
   return true;
}

void recording_view::begin_focus() { add({"focus", 0, 1, 0, false, {}}); }
void recording_view::end_focus() { add({"focus", 0, 0, 0, false, {}}); }

void recording_view::poll()
{
   // As in draw, the hook runs unlocked, so it may read the view or even replace itself with
   // set_on_poll.
   std::function<void()> hook;
   {
      std::lock_guard lock(mutex_);
      polls_.push_back(clock_type::now());
      hook = on_poll_;
   }
   if (hook)
      hook();
}

// False keeps the events already queued; True would throw away input the loop has yet to dispatch.
void sync_host() { XSync(process_display(), False); }

void run_loop_with(app& the_app, std::function<void()> scenario)
{
   sync_host();
   // Rearming happens before the worker exists, so it can never come after the stop that a very
   // short scenario sends.
   rearm_app();
   // A failed ASSERT returns from the scenario only, so stop still follows and the loop ends. The
   // scenario must not throw, since an exception leaving a thread ends the process.
   std::thread worker([&] {
      scenario();
      the_app.stop();
   });
   the_app.run();
   worker.join();
}

bool wait_until(std::function<bool()> condition, std::chrono::milliseconds timeout)
{
   return test_support::wait_until(condition, timeout);
}

bool wait_loop_caught_up(recording_view& view)
{
   // On the UI thread: a sync reads every event the server sent before its
   // reply into Xlib's queue; once the loop has emptied that queue, each of
   // them was dispatched.
   enum : int { to_sync, synced, caught_up };
   // Shared with the hook rather than captured by reference, because a poll in progress may still
   // use it after this function has timed out and returned.
   auto stage = std::make_shared<std::atomic<int>>(to_sync);
   view.set_on_poll([stage] {
      Display* display = process_display();
      if (stage->load() == to_sync) {
         XSync(display, False);
         stage->store(synced);
      }
      // QueuedAlready counts what Xlib already holds without reading the connection. If the sync
      // left nothing queued, the same poll finishes the wait; otherwise a later one does.
      if (stage->load() == synced && XEventsQueued(display, QueuedAlready) == 0)
         stage->store(caught_up);
   });
   bool done = wait_until([&] { return stage->load() == caught_up; });
   view.set_on_poll(nullptr);
   return done;
}

int run_program(std::vector<std::string> const& argv)
{
   // xdotool complains on stderr about the focus of a server without a window
   // manager; the tests judge it by what the views receive instead.
   try {
      return test_support::run(argv, test_support::current_environment(), test_support::patience,
                               true)
         .status;
   } catch (std::exception const&) {
      return -1;
   }
}

int xdotool(std::vector<std::string> const& args)
{
   std::vector<std::string> argv{"xdotool"};
   argv.insert(argv.end(), args.begin(), args.end());
   return run_program(argv);
}

Window x_window_of(window const& win) { return win.host()->x_window; }

void add_keys(std::vector<unsigned long> const& keysyms)
{
   test_support::x_display().add_keys(keysyms);
}

bool wait_mapped(Window w)
{
   test_support::x_display x;
   return wait_until([&] { return x.viewable(w); });
}

bool move_pointer(Window w, int x, int y)
{
   x_connection conn;
   // Another test may move the pointer between the xdotool run and the query, so a miss is tried
   // again, up to 20 times. A failing xdotool ends it at once.
   for (int attempt = 0; attempt < 20; ++attempt) {
      if (xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x),
                   std::to_string(y)}) != 0)
         return false;
      Window root, child;
      int rx, ry, wx, wy;
      unsigned mask;
      // The comparison uses the window-relative pair, because --window makes xdotool take x and y
      // relative to the window.
      if (XQueryPointer(conn.get(), w, &root, &child, &rx, &ry, &wx, &wy, &mask) && wx == x &&
          wy == y)
         return true;
   }
   return false;
}

unsigned long pixel_at(Display* display, Window w, int x, int y)
{
   XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
   // All bits set lies outside 0xRRGGBB, so a failed read can never equal a colour.
   if (!image)
      return ~0ul;
   unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
   XDestroyImage(image);
   return p;
}

// Coordinates are not checked against the picture, so callers confirm its size first. An area with
// x1 <= x0 or y1 <= y0 counts 0.
int screenshot::count_not(unsigned long colour, int x0, int y0, int x1, int y1) const
{
   int n = 0;
   for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
         n += at(x, y) != colour;
   return n;
}

screenshot take_screenshot(Window w)
{
   screenshot shot;
   try {
      auto img = test_support::x_display().capture(w);
      shot.width = img.width();
      shot.height = img.height();
      shot.pixels.reserve(std::size_t(shot.width * shot.height));
      // Rows form the outer loop because at() finds a pixel at y * width + x.
      for (int y = 0; y < shot.height; ++y)
         for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back(img.pixel(x, y));
   } catch (std::exception const&) {
      // A fresh empty picture is returned rather than a partly filled one, so a polling caller
      // sees width 0 and tries again.
      return {};
   }
   return shot;
}

}  // namespace host_test
