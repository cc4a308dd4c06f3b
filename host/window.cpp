// Top-level windows: creation, mapping, naming, the close protocol and size.
#include "host/window.hpp"
#include "host/host_state.hpp"
#include "host/utf8_check.hpp"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace cycfi::elements {

namespace {

// Key presses, button presses and releases, exposure. The view replaces it.
constexpr long initial_event_mask =
   KeyPressMask | ButtonPressMask | ButtonReleaseMask | ExposureMask;

// WM_NAME is a Latin-1 STRING, so a window manager shows any other title
// garbled there; it reads _NET_WM_NAME as UTF-8 first (EWMH). The title is
// taken up to its first NUL, as WM_NAME takes it, and its ill-formed bytes
// are replaced, as drawn text's are, so the property holds well-formed
// UTF-8 whatever the title's source sent.
void set_utf8_name(Display* display, Window w, std::string const& name)
{
   std::string const title = utf8::replace_invalid(std::string_view(name.c_str()));
   XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False),
                   XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                   reinterpret_cast<unsigned char const*>(title.data()),
                   static_cast<int>(title.size()));
}

// Sends requests on the window. With a view attached the window's
// destruction by another client is watched, and nothing goes to a window that
// is gone; without one there is nothing to watch it by.
bool on_window(Display* display, host_window_record const& record,
               std::function<void()> const& requests)
{
   if (record.view)
      return with_live_window(display, record.x_window, requests);
   requests();
   XFlush(display);
   return true;
}

}  // namespace

window::window(std::string const& name, int /*style: every window is decorated*/,
               rect const& bounds)
   : record_(new host_window_record)
{
   record_->owner = this;

   Display* display = process_display();
   if (!display) {
      std::puts("No display found.");
      std::fflush(stdout);
      std::abort();
   }

   int screen = DefaultScreen(display);
   XSetWindowAttributes attributes{};
   attributes.background_pixel = WhitePixel(display, screen);

   // The right and bottom of the bounds are the size itself.
   record_->x_window =
      XCreateWindow(display, RootWindow(display, screen), static_cast<int>(bounds.left),
                    static_cast<int>(bounds.top), to_x_dimension(bounds.right),
                    to_x_dimension(bounds.bottom), 1, DefaultDepth(display, screen), InputOutput,
                    DefaultVisual(display, screen), CWBackPixel, &attributes);

   XSelectInput(display, record_->x_window, initial_event_mask);
   XMapWindow(display, record_->x_window);
   XStoreName(display, record_->x_window, name.c_str());
   set_utf8_name(display, record_->x_window, name);

   // Ask the window manager for a close request instead of killing the
   // connection (ICCCM 4.2.8.1). The atom is created when missing: on a
   // server where no window manager has made it yet, looking it up only
   // would leave the window without the protocol, and a window manager
   // started later would then kill the program on a close.
   Atom delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
   if (delete_atom != None)
      XSetWMProtocols(display, record_->x_window, &delete_atom, 1);
   XFlush(display);
}

window::~window()
{
   // The view outlives its window object in some callers: cut its link so a
   // later close does not call into this destroyed object.
   if (record_->view)
      record_->view->win = nullptr;
   delete record_;
}

extent window::size() const
{
   Display* display = process_display();
   if (!display || record_->closed)
      return {0, 0};
   extent result{0, 0};
   on_window(display, *record_, [&] {
      Window root;
      int x, y;
      unsigned width, height, border, depth;
      if (XGetGeometry(display, record_->x_window, &root, &x, &y, &width, &height, &border, &depth))
         result = {static_cast<float>(width), static_cast<float>(height)};
   });
   return result;
}

void window::size(extent const& p)
{
   Display* display = process_display();
   if (!display || record_->closed)
      return;
   unsigned width = to_x_dimension(p.x), height = to_x_dimension(p.y);
   bool sent = on_window(display, *record_,
                         [&] { XResizeWindow(display, record_->x_window, width, height); });
   // The view lays out at the new size at once; a window manager that
   // chooses another reports it in a ConfigureNotify.
   if (sent && record_->view) {
      record_->view->width = static_cast<int>(width);
      record_->view->height = static_cast<int>(height);
   }
}

}  // namespace cycfi::elements
