// Event translation on a real window and view, fed with events built here so
// that times, states and buttons are exact: click counting, button mapping,
// motion, crossing, cursor shapes, key bookkeeping and ignored messages.
#include <gtest/gtest.h>

#include "host/events.hpp"
#include "host/host_state.hpp"
#include "x_test_support.hpp"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace {

using namespace host_test;

class dispatch : public ::testing::Test {
protected:
   window win{"dispatch", 15, {40, 700, 160, 100}};
   recording_view view{win};
   Display* display = process_display();
   Window xw = x_window_of(win);

   XEvent button(int type, unsigned button_number, std::uint32_t time, unsigned state = 0)
   {
      XEvent e{};
      e.xbutton.type = type;
      e.xbutton.window = xw;
      e.xbutton.display = display;
      e.xbutton.button = button_number;
      e.xbutton.time = time;
      e.xbutton.state = state;
      e.xbutton.x = 12;
      e.xbutton.y = 34;
      return e;
   }

   XEvent key(int type, KeySym sym, unsigned state = 0)
   {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.window = xw;
      e.xkey.display = display;
      e.xkey.root = DefaultRootWindow(display);
      e.xkey.keycode = XKeysymToKeycode(display, sym);
      e.xkey.state = state;
      e.xkey.same_screen = True;
      return e;
   }

   // Real events always name their display; the input-method filter reads it.
   void send(XEvent e)
   {
      e.xany.display = display;
      dispatch_event(e);
   }
};

TEST_F(dispatch, click_count_runs_over_presses_and_releases_within_399_ms)
{
   struct step {
      int type;
      std::uint32_t time;
      int count;
   };
   struct click_case {
      char const* name;
      std::vector<step> steps;
   } const cases[] = {
      {"lone click", {{ButtonPress, 1000, 1}, {ButtonRelease, 1100, 2}}},
      {"double click",
       {{ButtonPress, 1000, 1},
        {ButtonRelease, 1080, 2},
        {ButtonPress, 1200, 3},
        {ButtonRelease, 1280, 4}}},
      {"399 ms continues", {{ButtonPress, 1000, 1}, {ButtonPress, 1399, 2}}},
      {"400 ms starts again", {{ButtonPress, 1000, 1}, {ButtonPress, 1400, 1}}},
      {"server time wraps", {{ButtonPress, 0xFFFFFF00u, 1}, {ButtonPress, 0x10, 2}}},
   };
   std::uint32_t base = 0;
   for (auto const& c : cases) {
      view.clear();
      base += 1000000;  // far from the case before, so each case starts at 1
      for (auto const& s : c.steps) {
         bool wraps = s.time > 0x80000000u || s.time < 0x100;
         send(button(s.type, Button1, wraps ? s.time : base + s.time));
      }
      auto clicks = view.events("click");
      ASSERT_EQ(clicks.size(), c.steps.size()) << c.name;
      for (std::size_t i = 0; i < clicks.size(); ++i) {
         EXPECT_EQ(clicks[i].detail, c.steps[i].count) << c.name << " step " << i;
         EXPECT_EQ(clicks[i].down, c.steps[i].type == ButtonPress) << c.name;
      }
   }
}

TEST_F(dispatch, buttons_map_to_left_middle_and_right_with_no_modifiers)
{
   int const expected[] = {0, 1, 2, 2, 2, 2, 2};  // X buttons 1 to 7; the wheel is "right"
   std::uint32_t time = 5000;
   for (unsigned b = 1; b <= 7; ++b) {
      view.clear();
      send(button(ButtonPress, b, time += 1000, ShiftMask | ControlMask));
      send(button(ButtonRelease, b, time += 10, ShiftMask | ControlMask));
      auto clicks = view.events("click");
      ASSERT_EQ(clicks.size(), 2u) << "button " << b;
      for (auto const& c : clicks) {
         EXPECT_EQ(c.code, expected[b - 1]) << "button " << b;
         EXPECT_EQ(c.modifiers, 0);
         EXPECT_EQ(c.pos.x, 12);
         EXPECT_EQ(c.pos.y, 34);
      }
      EXPECT_TRUE(clicks[0].down);
      EXPECT_FALSE(clicks[1].down);
   }
}

TEST_F(dispatch, motion_drags_only_with_buttons_one_to_three_held)
{
   struct motion_case {
      unsigned state;
      char const* what;
      int button;
   } const cases[] = {
      {0, "cursor", 0},
      {Button1Mask, "drag", 0},
      {Button2Mask, "drag", 1},
      {Button3Mask, "drag", 2},
      {Button1Mask | Button3Mask, "drag", 0},
      {Button2Mask | Button3Mask, "drag", 1},
      {Button4Mask, "cursor", 0},
      {Button5Mask, "cursor", 0},
      {ShiftMask, "cursor", 0},
   };
   for (auto const& c : cases) {
      view.clear();
      XEvent e{};
      e.xmotion.type = MotionNotify;
      e.xmotion.window = xw;
      e.xmotion.state = c.state;
      e.xmotion.x = 7;
      e.xmotion.y = 9;
      send(e);
      auto got = view.events();
      ASSERT_EQ(got.size(), 1u) << "state 0x" << std::hex << c.state;
      EXPECT_EQ(got[0].what, c.what) << "state 0x" << std::hex << c.state;
      if (got[0].what == "drag") {
         EXPECT_EQ(got[0].code, c.button);
         EXPECT_TRUE(got[0].down);
         EXPECT_EQ(got[0].detail, 0);  // no click count on a drag
      } else {
         EXPECT_EQ(got[0].detail, static_cast<int>(cursor_tracking::hovering));
      }
      EXPECT_EQ(got[0].pos.x, 7);
      EXPECT_EQ(got[0].pos.y, 9);
   }
}

TEST_F(dispatch, crossing_sets_the_hovered_view_and_cursor_shapes_follow_it)
{
   XEvent enter{};
   enter.xcrossing.type = EnterNotify;
   enter.xcrossing.window = xw;
   enter.xcrossing.x = 3;
   enter.xcrossing.y = 4;
   send(enter);
   ASSERT_EQ(hovered_view, view.host());
   auto got = view.events("cursor");
   ASSERT_EQ(got.size(), 1u);
   EXPECT_EQ(got[0].detail, static_cast<int>(cursor_tracking::entering));
   EXPECT_EQ(got[0].pos.x, 3);

   // Any view may ask; the shape goes to the hovered window.
   base_view off_screen;
   off_screen.set_cursor(cursor_type::ibeam);
   EXPECT_EQ(view.host()->cursor_shape, static_cast<unsigned>(XC_xterm));
   view.set_cursor(cursor_type::arrow);
   EXPECT_EQ(view.host()->cursor_shape, static_cast<unsigned>(XC_left_ptr));

   XEvent leave = enter;
   leave.xcrossing.type = LeaveNotify;
   leave.xcrossing.x = 150;
   send(leave);
   EXPECT_EQ(hovered_view, nullptr);
   got = view.events("cursor");
   ASSERT_EQ(got.size(), 2u);
   EXPECT_EQ(got[1].detail, static_cast<int>(cursor_tracking::leaving));
   EXPECT_EQ(got[1].pos.x, 150);

   // With no window under the pointer a request changes nothing.
   view.set_cursor(cursor_type::ibeam);
   EXPECT_EQ(view.host()->cursor_shape, static_cast<unsigned>(XC_left_ptr));
}

TEST_F(dispatch, focus_changes_reach_the_view)
{
   XEvent e{};
   e.xfocus.type = FocusIn;
   e.xfocus.window = xw;
   send(e);
   e.xfocus.type = FocusOut;
   send(e);
   auto got = view.events("focus");
   ASSERT_EQ(got.size(), 2u);
   EXPECT_EQ(got[0].detail, 1);
   EXPECT_EQ(got[1].detail, 0);
}

TEST_F(dispatch, every_event_for_the_view_is_followed_by_its_poll)
{
   auto polls = [&] { return view.poll_times().size(); };
   std::size_t before = polls();
   XEvent ignored{};
   ignored.xproperty.type = PropertyNotify;  // a type the host does not translate
   ignored.xproperty.window = xw;
   send(ignored);
   EXPECT_EQ(polls(), before + 1);

   // A client message that is not the delete request is ignored, and polls.
   XEvent message{};
   message.xclient.type = ClientMessage;
   message.xclient.window = xw;
   message.xclient.format = 32;
   message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
   message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_TAKE_FOCUS", False));
   send(message);
   EXPECT_EQ(polls(), before + 2);
   EXPECT_TRUE(view.is_open());
   EXPECT_EQ(window_registry().count(xw), 1u);

   // An event for a window the host does not know polls nobody.
   XEvent stranger = ignored;
   stranger.xproperty.window = DefaultRootWindow(display);
   send(stranger);
   EXPECT_EQ(polls(), before + 2);
}

TEST_F(dispatch, keys_press_repeat_release_and_text)
{
   send(key(KeyPress, XK_a));
   send(key(KeyPress, XK_a));  // no release in between: a repeat
   send(key(KeyRelease, XK_a));
   send(key(KeyRelease, XK_a));  // already up: not reported
   send(key(KeyRelease, XK_b));  // never pressed: not reported
   EXPECT_EQ(describe(view.events()),
             "text 97 0 0; key 65 1 0; text 97 0 0; key 65 2 0; key 65 0 0; ");
}

TEST_F(dispatch, keys_from_the_table_with_their_text)
{
   struct key_case {
      KeySym sym;
      unsigned state;
      char const* expected;
   } const cases[] = {
      {XK_Return, 0, "key 257 1 0; key 257 0 0; "},  // character 13 is no text
      {XK_a, ShiftMask, "text 65 0 1; key 65 1 1; key 65 0 1; "},
      {XK_c, ControlMask, "key 67 1 18; key 67 0 18; "},  // character 3 is no text
      {XK_space, 0, "text 32 0 0; key 32 1 0; key 32 0 0; "},
      {XK_slash, 0, "text 47 0 0; key 47 1 0; key 47 0 0; "},
      {XK_Escape, 0, "key 256 1 0; key 256 0 0; "},  // 27 is no text
      {XK_BackSpace, 0, "key 259 1 0; key 259 0 0; "},
      {XK_Delete, 0, "key 261 1 0; key 261 0 0; "},  // 127 is no text
      {XK_F5, Mod1Mask, "key 294 1 4; key 294 0 4; "},
      {XK_Left, Mod4Mask, "key 263 1 8; key 263 0 8; "},
      {XK_KP_Enter, 0, "key 335 1 0; key 335 0 0; "},
   };
   for (auto const& c : cases) {
      view.clear();
      send(key(KeyPress, c.sym, c.state));
      send(key(KeyRelease, c.sym, c.state));
      EXPECT_EQ(describe(view.events()), c.expected) << "keysym 0x" << std::hex << c.sym;
   }
}

TEST_F(dispatch, shifted_digit_presses_unknown_and_its_release_is_lost)
{
   send(key(KeyPress, XK_1, ShiftMask));
   send(key(KeyRelease, XK_1, ShiftMask));
   // The press maps "exclam" to the unknown code; the release maps the
   // unshifted "1", which was never down.
   EXPECT_EQ(describe(view.events()), "text 33 0 1; key -1 1 1; ");
   // Every untranslated key shares the unknown code's state.
   view.clear();
   send(key(KeyPress, XK_2, ShiftMask));
   EXPECT_EQ(describe(view.events()), "text 64 0 1; key -1 2 1; ");
}

TEST_F(dispatch, expose_redraws_the_whole_view)
{
   int before = view.draws();
   XEvent e{};
   e.xexpose.type = Expose;
   e.xexpose.window = xw;
   e.xexpose.x = 5;
   e.xexpose.y = 5;
   e.xexpose.width = 2;
   e.xexpose.height = 2;
   e.xexpose.count = 3;  // not the last of a series: still drawn
   send(e);
   EXPECT_EQ(view.draws(), before + 1);
}

}  // namespace
