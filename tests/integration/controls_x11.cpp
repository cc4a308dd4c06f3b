// What the end-to-end tests need of Xlib itself, kept out of the test files
// because Xlib's macros (None, Bool, Status) clash with GoogleTest.
#include "controls_screen.hpp"

#include <X11/Xlib.h>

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
