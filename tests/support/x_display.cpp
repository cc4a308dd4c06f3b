// Xlib and xdotool behind the X helper's interface.
#include "tests/support/x_display.hpp"

#include "tests/support/files.hpp"
#include "tests/support/wait.hpp"
#include "tests/x_keymap.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test_support {

// Finds windows on an X server, reads their properties and copies what the screen shows into an
// image through Xlib, while pointer and keyboard input mostly comes from xdotool runs. A
// private_display starts Xvfb and learns its name, which a window_manager or a screen can take as
// DISPLAY; the screen holds one x_display connection and hands out its window ids as decimal text.
// Lookups that may meet a vanished window swap in a silent Xlib error handler and then put the
// previous one back.
bool rgb::near(rgb o, int tolerance) const
{
   return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
          std::abs(b - o.b) <= tolerance;
}

image::image(int width, int height, std::vector<std::uint32_t> pixels)
   : width_(width), height_(height), pixels_(std::move(pixels))
{
   // Checks the member, since the parameter has already been moved from. A 3 by 2 image needs
   // exactly 6 pixels.
   if (pixels_.size() != std::size_t(width) * std::size_t(height))
      throw std::invalid_argument("an image's pixels do not fill it");
}

rgb image::at(int x, int y) const
{
   // pixel() does not check its arguments: in a picture 10 wide, x = 10 on row 0 would quietly
   // read the first pixel of row 1.
   if (x < 0 || y < 0 || x >= width_ || y >= height_)
      throw std::out_of_range("a pixel outside the picture: " + std::to_string(x) + "," +
                              std::to_string(y));
   auto p = pixel(x, y);
   // Shifts bind tighter than &, so 0x3366CC gives 51, 102, 204.
   return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// right and bottom are exclusive, so an empty rectangle counts 0. A rectangle that reaches outside
// the picture throws from at().
int image::count_unlike(int left, int top, int right, int bottom, rgb colour, int tolerance) const
{
   int n = 0;
   for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
         if (!at(x, y).near(colour, tolerance))
            ++n;
   return n;
}

double image::mean_brightness(int left, int top, int right, int bottom) const
{
   double sum = 0;
   int n = 0;
   for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
         auto p = at(x, y);
         sum += (p.r + p.g + p.b) / 3.0;
         ++n;
      }
   // An empty rectangle gives 0 instead of a division by zero.
   return n ? sum / n : 0;
}

void image::save_png(fs::path const& file) const
{
   // RGB24 keeps each pixel in 32 bits with the top byte unused, the same layout as pixels_, so
   // whole rows can be copied.
   auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
   cairo_surface_flush(surface);
   auto* data = cairo_image_surface_get_data(surface);
   int stride = cairo_image_surface_get_stride(surface);
   // Row by row, because cairo chooses the stride and it may exceed width * 4.
   for (int y = 0; y < height_; ++y)
      std::memcpy(data + y * stride, pixels_.data() + std::size_t(y) * width_,
                  std::size_t(width_) * 4);
   // Cairo must be told that its pixels were changed behind its back before it reads them again.
   cairo_surface_mark_dirty(surface);
   auto status = cairo_surface_write_to_png(surface, file.c_str());
   // Released before the status is looked at, so the throw below leaks nothing.
   cairo_surface_destroy(surface);
   if (status != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot write " + file.string());
}

// A null name makes Xlib use the DISPLAY variable. When the constructor throws, the destructor
// does not run, so XCloseDisplay never gets a null pointer.
x_display::x_display(std::string const& name)
   : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
{
   if (!display_)
      throw std::runtime_error("cannot open the display " + name);
}

x_display::~x_display() { XCloseDisplay(display_); }

namespace {

std::string name_of(Display* d, Window w)
{
   // _NET_WM_NAME (UTF-8) first, as xdotool looks at both.
   Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
   Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
   Atom type = 0;
   int format = 0;
   unsigned long count = 0, after = 0;
   unsigned char* data = nullptr;
   std::string name;
   // The length is in 32-bit units, so up to 4096 bytes are read. A window without the property
   // leaves data null and falls through to WM_NAME below.
   if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                          &data) == Success &&
       data) {
      name.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
      return name;
   }
   char* plain = nullptr;
   if (XFetchName(d, w, &plain) && plain) {
      name = plain;
      XFree(plain);
   }
   return name;
}

// Windows that vanish while the test looks at them are no error.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The named windows among w's children, and under a window manager inside
// the frames it puts around them (a frame holds its client a level or two
// down).
void collect_named(Display* d, Window w, std::string const& title, int depth,
                   std::vector<x_window>& out)
{
   Window root = 0, parent = 0;
   Window* children = nullptr;
   unsigned int count = 0;
   // Fails when w has vanished meanwhile; the search then goes on with its siblings.
   if (!XQueryTree(d, w, &root, &parent, &children, &count))
      return;
   for (unsigned int i = 0; i < count; ++i) {
      // A match is not searched further, so its own children are not listed. Starting at depth 3
      // from the root, the search reaches four levels down: 3, 2, 1, 0.
      if (name_of(d, children[i]) == title)
         out.push_back(children[i]);
      else if (depth > 0)
         collect_named(d, children[i], title, depth - 1, out);
   }
   if (children)
      XFree(children);
}

}  // namespace

std::vector<x_window> x_display::windows_named(std::string const& title)
{
   // The handler belongs to the whole process, not to this connection, hence the restore at the
   // end.
   auto previous = XSetErrorHandler(ignore_errors);
   std::vector<x_window> out;
   collect_named(display_, DefaultRootWindow(display_), title, 3, out);
   // Brings in errors still on their way while the silent handler is set; Xlib's default handler
   // would end the process.
   XSync(display_, False);
   XSetErrorHandler(previous);
   return out;
}

x_display::geometry x_display::geometry_of(x_window w)
{
   XWindowAttributes a{};
   if (!XGetWindowAttributes(display_, w, &a))
      throw std::runtime_error("no window " + std::to_string(w));
   geometry g;
   Window child = 0;
   // Translates the window's inner corner to root coordinates; taking off the border then gives
   // the outer corner. An inner corner at 102,52 with a border of 2 gives 100,50.
   XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
   g.x -= a.border_width;
   g.y -= a.border_width;
   g.width = a.width;
   g.height = a.height;
   return g;
}

bool x_display::viewable(x_window w)
{
   auto previous = XSetErrorHandler(ignore_errors);
   XWindowAttributes a{};
   // IsViewable also requires every ancestor to be mapped. The call waits for the server's answer,
   // so an error arrives before the handler is restored, without an XSync.
   bool ok = XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
   XSetErrorHandler(previous);
   return ok;
}

image x_display::capture(x_window w)
{
   // The inside of the window, without its border.
   auto g = geometry_of(w);
   XWindowAttributes a{};
   XGetWindowAttributes(display_, w, &a);
   // Undoes the border that geometry_of took off, back to the inner corner.
   g.x += a.border_width;
   g.y += a.border_width;
   int screen_w = DisplayWidth(display_, DefaultScreen(display_));
   int screen_h = DisplayHeight(display_, DefaultScreen(display_));
   std::vector<std::uint32_t> pixels(std::size_t(g.width) * g.height, 0);
   // What the screen shows there: the window and whatever lies over it, as
   // a person (and a screenshot tool) would see it.
   int left = std::max(g.x, 0), top = std::max(g.y, 0);
   // XGetImage refuses a rectangle that reaches outside the root window, so it is clipped first. A
   // window 100 wide at x = -10 is read from 0 to 90, and screen column 0 lands in picture column
   // 10; columns 0 to 9 keep their initial 0.
   int right = std::min(g.x + g.width, screen_w), bottom = std::min(g.y + g.height, screen_h);
   if (right > left && bottom > top) {
      XImage* img = XGetImage(display_, DefaultRootWindow(display_), left, top,
                              unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
      if (!img)
         throw std::runtime_error("XGetImage failed");
      for (int y = top; y < bottom; ++y)
         for (int x = left; x < right; ++x)
            pixels[std::size_t(y - g.y) * g.width + (x - g.x)] =
               static_cast<std::uint32_t>(XGetPixel(img, x - left, y - top) & 0xFFFFFF);
      XDestroyImage(img);
   }
   return image(g.width, g.height, std::move(pixels));
}

namespace {

// Sends a 32-bit client message about window w, with its first two data
// words, to target under the given event mask.
void send_client_message(Display* d, Window target, long mask, x_window w, char const* type,
                         long first, long second)
{
   XEvent e{};
   e.xclient.type = ClientMessage;
   e.xclient.window = w;
   e.xclient.message_type = XInternAtom(d, type, False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = first;
   e.xclient.data.l[1] = second;
   // A zero status only means that the event could not be encoded; a bad target is reported later
   // through the error handler.
   Status sent = XSendEvent(d, target, False, mask, &e);
   // No reply is awaited here, so without the flush the event could stay in Xlib's output buffer.
   XFlush(d);
   if (sent == 0)
      throw std::runtime_error("XSendEvent failed");
}

}  // namespace

void x_display::send_delete_window(x_window w)
{
   auto const delete_window = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
   // With an empty event mask the server delivers to the client that created the window, whatever
   // events it selected.
   send_client_message(display_, w, NoEventMask, w, "WM_PROTOCOLS", delete_window, CurrentTime);
}

// Goes to the root window, where a window manager listens with these masks; the window to close is
// named only inside the event. With no manager running, nothing acts on it.
void x_display::ask_window_manager_to_close(x_window w)
{
   // The second word names the source: a pager or other direct user action.
   send_client_message(display_, DefaultRootWindow(display_),
                       SubstructureRedirectMask | SubstructureNotifyMask, w, "_NET_CLOSE_WINDOW",
                       CurrentTime, 2);
}

std::optional<x_display::size_hints> x_display::normal_hints(x_window w)
{
   auto previous = XSetErrorHandler(ignore_errors);
   XSizeHints h{};
   long supplied = 0;
   Status got = XGetWMNormalHints(display_, w, &h, &supplied);
   XSync(display_, False);
   XSetErrorHandler(previous);
   // Covers both a window without hints and one that has vanished.
   if (!got)
      return std::nullopt;
   // A size only counts when its bit in flags is set, so callers should test flags first.
   return size_hints{h.flags, h.min_width, h.min_height, h.max_width, h.max_height};
}

std::optional<x_display::property> x_display::property_of(x_window w, std::string const& name)
{
   auto previous = XSetErrorHandler(ignore_errors);
   Atom type = 0;
   int format = 0;
   unsigned long count = 0, after = 0;
   unsigned char* data = nullptr;
   // The whole value: the length is counted in 32-bit units.
   int got =
      XGetWindowProperty(display_, w, XInternAtom(display_, name.c_str(), False), 0, 0x7FFFFFFF / 4,
                         False, AnyPropertyType, &type, &format, &count, &after, &data);
   XSync(display_, False);
   XSetErrorHandler(previous);
   std::optional<property> result;
   // Type 0 means that the property does not exist. Other formats are turned away because count is
   // in items, which equals the number of bytes only for format 8.
   if (got == Success && type != 0 && format == 8) {
      char* type_name = XGetAtomName(display_, type);
      result =
         property{type_name ? type_name : "", std::string(reinterpret_cast<char*>(data), count)};
      if (type_name)
         XFree(type_name);
   }
   // Also frees the data of a property that was turned away above.
   if (data)
      XFree(data);
   return result;
}

bool x_display::window_manager_running()
{
   // By convention a window manager owns the selection WM_S plus the screen number, so screen 0
   // gives WM_S0.
   Atom selection =
      XInternAtom(display_, ("WM_S" + std::to_string(DefaultScreen(display_))).c_str(), False);
   return XGetSelectionOwner(display_, selection) != 0;
}

void x_display::send_button(x_window w, int x, int y, bool press)
{
   XEvent e{};
   e.xbutton.type = press ? ButtonPress : ButtonRelease;
   e.xbutton.window = w;
   e.xbutton.root = DefaultRootWindow(display_);
   e.xbutton.subwindow = 0;
   e.xbutton.time = CurrentTime;
   e.xbutton.x = x;
   e.xbutton.y = y;
   e.xbutton.same_screen = True;
   e.xbutton.button = Button1;
   // The state describes the buttons just before the event: none for a press, the left one held
   // for a release.
   e.xbutton.state = press ? 0 : Button1Mask;
   // True lets the event pass on to an ancestor when no client selected it on w. The real pointer
   // does not move.
   Status sent = XSendEvent(display_, w, True, press ? ButtonPressMask : ButtonReleaseMask, &e);
   XFlush(display_);
   if (sent == 0)
      throw std::runtime_error("XSendEvent failed");
}

bool x_display::add_keys(std::vector<unsigned long> const& keysyms)
{
   return add_keysyms_to_unused_keys(display_, keysyms);
}

long x_display::server_cursors_of(x_window w)
{
   long cursors = -1;
   int event_base = 0, error_base = 0, count = 0;
   XResType* types = nullptr;
   if (XResQueryExtension(display_, &event_base, &error_base) &&
       XResQueryClientResources(display_, w, &count, &types)) {
      Atom cursor_atom = XInternAtom(display_, "CURSOR", False);
      // From here on the server has answered, so a client without cursors reports 0 rather than
      // -1.
      cursors = 0;
      for (int i = 0; i < count; ++i)
         if (types[i].resource_type == cursor_atom)
            cursors = static_cast<long>(types[i].count);
      XFree(types);
   }
   return cursors;
}

private_display::private_display()
{
   int fds[2];
   if (pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
   process_ = std::make_unique<child_process>(
      // Without key repeat (-r): on a loaded machine xdotool may send a key's
      // release later than the repeat delay, and the key would be typed again.
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp", "-noreset", "-r"},
      current_environment(), child_process::options::keeping({fds[1]}));
   // With the parent's copy of the write end closed, read meets end of file if Xvfb dies, and the
   // loop stops early instead of waiting out its deadline.
   close(fds[1]);
   // Xvfb writes the display number once it accepts clients.
   std::string number;
   auto until = std::chrono::steady_clock::now() + patience;
   while (std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      // Waits at most 100 ms at a time, so that the deadline is checked even when nothing arrives.
      if (poll(&p, 1, 100) <= 0)
         continue;
      char c;
      // Ends at the newline: "99\n" makes the name ":99".
      if (::read(fds[0], &c, 1) != 1 || c == '\n')
         break;
      number += c;
   }
   close(fds[0]);
   if (number.empty())
      throw std::runtime_error("Xvfb did not start");
   name_ = ":" + number;
}

private_display::~private_display()
{
   process_->stop();
}

// The process id and the display number keep concurrent tests in separate folders; substr(1) drops
// the colon, so ":99" adds "99".
window_manager::window_manager(std::string const& display)
   : home_(fs::temp_directory_path() /
           ("zwl-openbox-" + std::to_string(::getpid()) + "-" + display.substr(1)))
{
   fs::create_directories(home_);
   auto env = current_environment();
   env["DISPLAY"] = display;
   // Its own folders: the user's openbox settings and session files stay
   // out of the tests, and the tests out of them.
   env["HOME"] = home_.string();
   env["XDG_CONFIG_HOME"] = (home_ / "config").string();
   env["XDG_CACHE_HOME"] = (home_ / "cache").string();
   env["XDG_DATA_HOME"] = (home_ / "data").string();
   x_display x(display);
   // Checked before openbox starts, because another manager's selection would satisfy the wait
   // below at once.
   if (x.window_manager_running())
      throw std::runtime_error("a window manager already runs on " + display);
   process_ =
      std::make_unique<child_process>(std::vector<std::string>{"openbox", "--sm-disable"}, env,
                                      child_process::options::to_file(home_ / "openbox.log"));
   wait_for("openbox to manage " + display, [&] {
      // Reports an early exit with openbox's own log instead of waiting for a timeout.
      if (!process_->running())
         throw std::runtime_error("openbox ended at start: " + read_file(home_ / "openbox.log"));
      return x.window_manager_running();
   });
}

window_manager::~window_manager()
{
   // The process goes first, as its log and settings lie in the folder removed next.
   process_.reset();
   std::error_code ignored;
   // The error_code form does not throw on a failed removal, which would be fatal in a destructor.
   fs::remove_all(home_, ignored);
}

// The connection is opened from display_, as the parameter has been moved from; display_ must
// therefore stay declared before x_.
screen::screen(std::string display)
   : display_(std::move(display)), env_(current_environment()),
     x_(std::make_unique<x_display>(display_))
{
   env_["DISPLAY"] = display_;
}

std::string screen::xdotool(std::vector<std::string> args)
{
   args.insert(args.begin(), "xdotool");
   auto r = run(args, env_, patience, true);
   if (r.status != 0)
      throw std::runtime_error("xdotool failed: " + r.output);
   return r.output;
}

std::vector<std::string> screen::windows_named(std::string const& title)
{
   std::vector<std::string> ids;
   for (auto w : x_->windows_named(title))
      ids.push_back(std::to_string(w));
   return ids;
}

std::string screen::wait_window(std::string const& title, std::chrono::milliseconds timeout)
{
   std::string id;
   wait_for(
      "a window named \"" + title + "\"",
      [&] {
         auto ids = windows_named(title);
         if (ids.empty())
            return false;
         // Kept from the successful poll; with several matches it is the lowest in the stacking
         // order.
         id = ids.front();
         return true;
      },
      timeout, 20ms);
   return id;
}

void screen::click(std::string const& id, int x, int y)
{
   xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
   // Names no window, so the click goes to whatever lies under the pointer, even a window covering
   // this one.
   xdotool({"click", "1"});
}

void screen::move(std::string const& id, int x, int y)
{
   xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
}

void screen::type(std::string const& text)
{
   auto env = env_;
   // LC_ALL overrides the other locale variables. It is set on a copy, so env() and later xdotool
   // runs keep the original environment.
   env["LC_ALL"] = "C.UTF-8";
   auto r = run({"xdotool", "type", "--delay", "30", text}, env, patience, true);
   if (r.status != 0)
      throw std::runtime_error("xdotool failed: " + r.output);
}

}  // namespace test_support
