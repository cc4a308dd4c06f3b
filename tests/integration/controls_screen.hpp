// A private X server per test, and the user's hands and eyes on it: xdotool
// for the pointer and keyboard, `import` for screenshots, cairo to read the
// pixels back. Without a window manager keyboard focus follows the pointer.
#pragma once

#include "controls_process.hpp"

#include <cairo.h>

#include <cmath>

namespace controls_test {

// Sends WM_DELETE_WINDOW to the window (controls_x11.cpp, apart from the
// tests because Xlib's macros clash with GoogleTest's names).
void send_delete_window(std::string const& display, std::string const& window_id);
// Sends a left-button press or release at window coordinates to the window.
void send_button(std::string const& display, std::string const& window_id, int x, int y,
                 bool press);
// Puts the keysyms that the keyboard lacks on unused keys (controls_x11.cpp).
void add_keys(std::string const& display, std::vector<unsigned long> const& keysyms);
// The number of cursors the X server holds for the window's client; -1
// when the server cannot tell.
long server_cursors_of(std::string const& display, std::string const& window_id);

// Xvfb on a free display number that it picks itself (-displayfd), so tests
// can run side by side without their windows overlapping.
class private_display {
public:
   private_display()
   {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0)
         throw std::runtime_error("pipe failed");
      process_ = std::make_unique<child_process>(
         std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  "1280x1024x24", "-nolisten", "tcp", "-noreset"},
         current_environment(), child_process::options::keeping({fds[1]}));
      close(fds[1]);
      std::string number;
      auto until = clock_type::now() + 10s;
      char c;
      while (clock_type::now() < until) {
         pollfd p{fds[0], POLLIN, 0};
         if (poll(&p, 1, 100) <= 0)
            continue;
         if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
         number += c;
      }
      close(fds[0]);
      if (number.empty())
         throw std::runtime_error("Xvfb did not start");
      name_ = ":" + number;
   }

   std::string const& name() const { return name_; }

private:
   std::unique_ptr<child_process> process_;
   std::string name_;
};

// One screenshot's pixels.
class image {
public:
   explicit image(fs::path const& png)
   {
      surface_ = cairo_image_surface_create_from_png(png.c_str());
      if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
         throw std::runtime_error("cannot read " + png.string());
   }
   ~image() { cairo_surface_destroy(surface_); }
   image(image const&) = delete;
   image& operator=(image const&) = delete;

   int width() const { return cairo_image_surface_get_width(surface_); }
   int height() const { return cairo_image_surface_get_height(surface_); }

   struct rgb {
      int r, g, b;
      bool near(rgb o, int tolerance = 6) const
      {
         return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
                std::abs(b - o.b) <= tolerance;
      }
   };

   rgb at(int x, int y) const
   {
      cairo_surface_flush(surface_);
      auto data = cairo_image_surface_get_data(surface_);
      int stride = cairo_image_surface_get_stride(surface_);
      auto pixel = *reinterpret_cast<std::uint32_t const*>(data + y * stride + x * 4);
      return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
   }

   // Pixels in the rectangle that differ from the colour by more than the
   // tolerance (text, borders, fills).
   int count_unlike(int left, int top, int right, int bottom, rgb colour, int tolerance = 12) const
   {
      int n = 0;
      for (int y = top; y < bottom; ++y)
         for (int x = left; x < right; ++x)
            if (!at(x, y).near(colour, tolerance))
               ++n;
      return n;
   }

   // The mean brightness of a rectangle (0 to 255).
   double mean_brightness(int left, int top, int right, int bottom) const
   {
      double sum = 0;
      int n = 0;
      for (int y = top; y < bottom; ++y)
         for (int x = left; x < right; ++x) {
            auto p = at(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
            ++n;
         }
      return n ? sum / n : 0;
   }

private:
   cairo_surface_t* surface_ = nullptr;
};

// The program's main window on the private display.
class screen {
public:
   explicit screen(std::string display) : display_(std::move(display))
   {
      env_ = current_environment();
      env_["DISPLAY"] = display_;
   }

   environment const& env() const { return env_; }
   std::string const& display() const { return display_; }

   // Runs xdotool with these arguments; returns its output.
   std::string xdotool(std::vector<std::string> args)
   {
      args.insert(args.begin(), "xdotool");
      auto r = run(args, env_);
      if (r.status != 0)
         throw std::runtime_error("xdotool failed: " + r.output);
      return r.output;
   }

   // Window ids whose name is exactly `title`, in stacking order.
   std::vector<std::string> windows_named(std::string const& title)
   {
      auto r = run({"xdotool", "search", "--name", "^" + title + "$"}, env_);
      std::vector<std::string> ids;
      std::istringstream in(r.output);
      for (std::string id; in >> id;)
         ids.push_back(id);
      return ids;
   }

   std::string wait_window(std::string const& title, std::chrono::milliseconds timeout = 30s)
   {
      std::string id;
      eventually(
         [&] {
            auto ids = windows_named(title);
            if (ids.empty())
               return false;
            id = ids.front();
            return true;
         },
         timeout, 50ms);
      if (id.empty())
         throw std::runtime_error("no window " + title);
      return id;
   }

   struct geometry {
      int x = 0, y = 0, width = 0, height = 0;
   };

   geometry window_geometry(std::string const& id)
   {
      auto out = xdotool({"getwindowgeometry", "--shell", id});
      geometry g;
      std::istringstream in(out);
      for (std::string line; std::getline(in, line);) {
         auto eq = line.find('=');
         if (eq == std::string::npos)
            continue;
         auto key = line.substr(0, eq);
         int value = std::stoi(line.substr(eq + 1));
         if (key == "X") g.x = value;
         else if (key == "Y") g.y = value;
         else if (key == "WIDTH") g.width = value;
         else if (key == "HEIGHT") g.height = value;
      }
      return g;
   }

   // A click at window coordinates. The pointer stays there, which also
   // gives the window the keyboard focus.
   void click(std::string const& id, int x, int y)
   {
      xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
      xdotool({"click", "1"});
   }

   void move(std::string const& id, int x, int y)
   {
      xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
   }

   // xdotool reads the text as the locale's characters: it is given UTF-8.
   void type(std::string const& text)
   {
      auto env = env_;
      env["LC_ALL"] = "C.UTF-8";
      auto r = run({"xdotool", "type", "--delay", "30", text}, env);
      if (r.status != 0)
         throw std::runtime_error("xdotool failed: " + r.output);
   }
   void key(std::string const& name) { xdotool({"key", name}); }

   fs::path screenshot(std::string const& id, fs::path const& file)
   {
      auto r = run({"import", "-window", id, file.string()}, env_);
      if (r.status != 0)
         throw std::runtime_error("import failed: " + r.output);
      return file;
   }

   // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
   void request_close(std::string const& id) { send_delete_window(display_, id); }

private:
   std::string display_;
   environment env_;
};

}  // namespace controls_test
