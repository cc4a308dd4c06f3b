// What the end-to-end tests need of Xlib itself, kept out of the test files
// because Xlib's macros (None, Bool, Status) clash with GoogleTest.
#include "controls_screen.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include "tests/x_keymap.hpp"

namespace controls_test {

void send_delete_window(std::string const& display, std::string const& window_id)
{
   Display* d = XOpenDisplay(display.c_str());
   if (!d)
      throw std::runtime_error("cannot open " + display);
   Window w = std::stoul(window_id);
   XEvent e{};
   e.xclient.type = ClientMessage;
   e.xclient.window = w;
   e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
   e.xclient.data.l[1] = CurrentTime;
   Status sent = XSendEvent(d, w, False, NoEventMask, &e);
   XFlush(d);
   XCloseDisplay(d);
   if (sent == 0)
      throw std::runtime_error("XSendEvent failed");
}

}  // namespace controls_test

namespace controls_test {

// A press or release of the left button at window coordinates, sent straight
// to the window, so that timing starts when the event leaves the test.
void send_button(std::string const& display, std::string const& window_id, int x, int y,
                 bool press)
{
   Display* d = XOpenDisplay(display.c_str());
   if (!d)
      throw std::runtime_error("cannot open " + display);
   Window w = std::stoul(window_id);
   XEvent e{};
   e.xbutton.type = press ? ButtonPress : ButtonRelease;
   e.xbutton.window = w;
   e.xbutton.root = DefaultRootWindow(d);
   e.xbutton.subwindow = 0;
   e.xbutton.time = CurrentTime;
   e.xbutton.x = x;
   e.xbutton.y = y;
   e.xbutton.same_screen = True;
   e.xbutton.button = Button1;
   e.xbutton.state = press ? 0 : Button1Mask;
   Status sent = XSendEvent(d, w, True, press ? ButtonPressMask : ButtonReleaseMask, &e);
   XFlush(d);
   XCloseDisplay(d);
   if (sent == 0)
      throw std::runtime_error("XSendEvent failed");
}

}  // namespace controls_test

namespace controls_test {

void add_keys(std::string const& display, std::vector<unsigned long> const& keysyms)
{
   Display* d = XOpenDisplay(display.c_str());
   if (!d)
      throw std::runtime_error("cannot open " + display);
   bool const all = add_keysyms_to_unused_keys(d, keysyms);
   XCloseDisplay(d);
   if (!all)
      throw std::runtime_error("no unused keycode left");
}

}  // namespace controls_test

namespace controls_test {

// The X server's count of cursors held by the client that owns the window,
// through the X-Resource extension; -1 when the server cannot tell.
long server_cursors_of(std::string const& display, std::string const& window_id)
{
   Display* d = XOpenDisplay(display.c_str());
   if (!d)
      throw std::runtime_error("cannot open " + display);
   long cursors = -1;
   int event_base = 0, error_base = 0, count = 0;
   XResType* types = nullptr;
   if (XResQueryExtension(d, &event_base, &error_base) &&
       XResQueryClientResources(d, std::stoul(window_id), &count, &types)) {
      Atom cursor_atom = XInternAtom(d, "CURSOR", False);
      cursors = 0;
      for (int i = 0; i < count; ++i)
         if (types[i].resource_type == cursor_atom)
            cursors = static_cast<long>(types[i].count);
      XFree(types);
   }
   XCloseDisplay(d);
   return cursors;
}

}  // namespace controls_test
