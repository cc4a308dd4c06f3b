// The tests' hands and eyes on an X server: a private Xvfb, a connection of
// the test's own, windows found by name, pictures read back in process
// (XGetImage of what the screen shows), and xdotool for the pointer and the
// keyboard. Xlib stays out of this header: its macros (None, Bool, Status)
// clash with GoogleTest.
#pragma once

#include "tests/support/process.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace test_support {

struct rgb {
   int r, g, b;
   bool near(rgb o, int tolerance = 6) const;
};

// One picture's pixels (0xRRGGBB).
class image {
public:
   using rgb = test_support::rgb;

   image() = default;
   image(int width, int height, std::vector<std::uint32_t> pixels);

   int width() const { return width_; }
   int height() const { return height_; }
   rgb at(int x, int y) const;
   std::uint32_t pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

   // Pixels in the rectangle that differ from the colour by more than the
   // tolerance (text, borders, fills).
   int count_unlike(int left, int top, int right, int bottom, rgb colour, int tolerance = 12) const;
   // The mean brightness of a rectangle (0 to 255).
   double mean_brightness(int left, int top, int right, int bottom) const;

   // Writes the picture as a PNG, for a person to look at.
   void save_png(fs::path const& file) const;

private:
   int width_ = 0;
   int height_ = 0;
   std::vector<std::uint32_t> pixels_;
};

// An X window id (Xlib's Window).
using x_window = unsigned long;

// A connection of the test's own to an X server (the DISPLAY of the test
// when the name is empty).
class x_display {
public:
   explicit x_display(std::string const& name = "");
   ~x_display();
   x_display(x_display const&) = delete;
   x_display& operator=(x_display const&) = delete;

   // The Xlib Display*, for tests that speak Xlib themselves.
   void* raw() const { return display_; }

   // Top-level windows whose name is exactly `title`, bottom to top.
   std::vector<x_window> windows_named(std::string const& title);

   // Where the window was placed on the root window (its outer corner, as
   // a window is created and moved) and its inner size.
   struct geometry {
      int x = 0, y = 0, width = 0, height = 0;
   };
   geometry geometry_of(x_window w);
   // Whether the window is mapped and viewable (it may still be covered).
   bool viewable(x_window w);

   // What the screen shows in the window's rectangle (the parts that lie
   // off the screen are black).
   image capture(x_window w);

   // Sends WM_DELETE_WINDOW as a window manager does.
   void send_delete_window(x_window w);
   // Asks the window manager to close the window, as its close button does
   // (_NET_CLOSE_WINDOW to the root window); the manager then sends the
   // window its close request.
   void ask_window_manager_to_close(x_window w);

   // The window's WM_NORMAL_HINTS: the flags (PMinSize 0x10, PMaxSize 0x20)
   // and the minimum and maximum size; nothing when the window has none.
   struct size_hints {
      long flags = 0;
      int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
   };
   std::optional<size_hints> normal_hints(x_window w);

   // A window's property of 8-bit items: the name of its type and its
   // bytes; nothing when the window has no such property.
   struct property {
      std::string type;
      std::string bytes;
   };
   std::optional<property> property_of(x_window w, std::string const& name);

   // Whether a window manager runs on the display (it owns the WM_S0
   // selection of the default screen).
   bool window_manager_running();
   // A press or release of the left button at window coordinates, sent
   // straight to the window.
   void send_button(x_window w, int x, int y, bool press);
   // Puts each keysym that no key carries yet on an unused key; false when
   // the keyboard ran out of unused keycodes.
   bool add_keys(std::vector<unsigned long> const& keysyms);
   // The number of cursors the server holds for the window's client; -1
   // when the server cannot tell.
   long server_cursors_of(x_window w);

private:
   ::_XDisplay* display_;
};

// Xvfb on a free display number that it picks itself (-displayfd), so tests
// can run side by side without their windows overlapping.
class private_display {
public:
   private_display();
   // Asks Xvfb to end, so that it removes its socket and lock file from
   // /tmp (a killed one leaves them there).
   ~private_display();
   private_display(private_display const&) = delete;
   private_display& operator=(private_display const&) = delete;
   std::string const& name() const { return name_; }

private:
   std::unique_ptr<child_process> process_;
   std::string name_;
};

// openbox, as Debian ships it, managing a display: the desktop's frames,
// placement, size hints, resizing and close button around the program's
// windows. It has its own configuration and cache folders, is running once
// the constructor returns and ends with the object. One per display.
class window_manager {
public:
   explicit window_manager(std::string const& display);
   ~window_manager();
   window_manager(window_manager const&) = delete;
   window_manager& operator=(window_manager const&) = delete;

private:
   fs::path home_;
   std::unique_ptr<child_process> process_;
};

// The program's windows on a display, driven as a user would: xdotool for
// the pointer and keyboard (without a window manager keyboard focus follows
// the pointer), pictures read in process. Window ids are decimal strings,
// as xdotool prints them.
class screen {
public:
   explicit screen(std::string display);

   environment const& env() const { return env_; }
   std::string const& display() const { return display_; }
   x_display& connection() { return *x_; }

   // Runs xdotool with these arguments; returns its output.
   std::string xdotool(std::vector<std::string> args);

   // Window ids whose name is exactly `title`, in stacking order.
   std::vector<std::string> windows_named(std::string const& title);
   // The first window of that name; throws a wait_timeout when none shows.
   std::string wait_window(std::string const& title, std::chrono::milliseconds timeout = 60s);

   using geometry = x_display::geometry;
   geometry window_geometry(std::string const& id) { return x_->geometry_of(std::stoul(id)); }

   // A click at window coordinates. The pointer stays there, which also
   // gives the window the keyboard focus.
   void click(std::string const& id, int x, int y);
   void move(std::string const& id, int x, int y);
   // xdotool reads the text as the locale's characters: it is given UTF-8.
   void type(std::string const& text);
   void key(std::string const& name) { xdotool({"key", name}); }

   // The window as the screen shows it.
   image screenshot(std::string const& id) { return x_->capture(std::stoul(id)); }

   // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
   void request_close(std::string const& id) { x_->send_delete_window(std::stoul(id)); }

private:
   std::string display_;
   environment env_;
   std::unique_ptr<x_display> x_;
};

}  // namespace test_support
