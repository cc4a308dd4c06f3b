// Real pointer input from xdotool through the event loop: click counts of a
// double click, a wheel notch, hovering, dragging, entering and leaving.
// The pointer is shared by every test on the server, so each action is
// retried a few times when another test moved the pointer in between.
#include <gtest/gtest.h>

#include "x_test_support.hpp"

namespace {

using namespace host_test;

// The host counts a press within 399 ms of the one before as a further
// click of the same multi-click; presses further apart than this start again.
constexpr auto longer_than_the_click_interval = 450ms;

struct pointer_window {
   app the_app{"pointer"};
   window win;
   recording_view view{win};
   std::string id;

   explicit pointer_window(float top)
      : win("pointer", 15, {1000, top, 200, 100}), id(std::to_string(x_window_of(win)))
   {}

   void run(std::function<void()> scenario)
   {
      run_loop_with(the_app, [&] {
         ASSERT_TRUE(wait_mapped(x_window_of(win)));
         scenario();
      });
   }

   // Puts the pointer at a window position with this window on top, then
   // forgets what that produced (once it has all arrived).
   bool enter_at(int x, int y)
   {
      xdotool({"windowraise", id});
      bool ok = move_pointer(x_window_of(win), x, y);
      forget_what_came();
      return ok;
   }

   // Waits until the loop has handed the view every event the server made
   // so far, then forgets them.
   void forget_what_came()
   {
      EXPECT_TRUE(wait_loop_caught_up(view))
         << "the loop is stuck; so far: " << describe(view.events());
      view.clear();
   }

   // Runs xdotool and returns the calls of one kind it made. xdotool ends
   // after a round trip, so the server has made its events by then: once
   // the loop has caught up, all of them have arrived.
   std::vector<received> act(std::vector<std::string> args, std::string const& what)
   {
      EXPECT_EQ(xdotool(args), 0);
      EXPECT_TRUE(wait_loop_caught_up(view))
         << "the loop is stuck; so far: " << describe(view.events());
      return view.events(what);
   }
};

// Tries an action up to three times; true when one attempt succeeded.
bool with_retries(std::function<bool()> attempt)
{
   for (int i = 0; i < 3; ++i)
      if (attempt())
         return true;
   return false;
}

std::string clicks_of(std::vector<received> const& clicks)
{
   std::string result;
   for (auto const& c : clicks)
      result += std::to_string(c.code) + (c.down ? "v" : "^") + std::to_string(c.detail) + " ";
   return result;
}

TEST(pointer, double_click_counts_presses_and_releases)
{
   pointer_window w(500);
   w.run([&] {
      std::string got;
      EXPECT_TRUE(with_retries([&] {
         if (!w.enter_at(50, 40))
            return false;
         got = clicks_of(w.act({"click", "--repeat", "2", "--delay", "80", "1"}, "click"));
         return got == "0v1 0^2 0v3 0^4 ";
      })) << got;
      auto clicks = w.view.events("click");
      ASSERT_FALSE(clicks.empty());
      EXPECT_EQ(clicks[0].pos.x, 50);
      EXPECT_EQ(clicks[0].pos.y, 40);
      EXPECT_EQ(clicks[0].modifiers, 0);

      // Clicks half a second apart start again at 1.
      EXPECT_TRUE(with_retries([&] {
         // Away from the clicks before.
         std::this_thread::sleep_for(longer_than_the_click_interval);
         if (!w.enter_at(60, 40))
            return false;
         got = clicks_of(w.act({"click", "1", "sleep", "0.5", "click", "1"}, "click"));
         return got == "0v1 0^2 0v1 0^2 ";
      })) << got;
   });
}

TEST(pointer, a_wheel_notch_is_a_right_button_click)
{
   pointer_window w(620);
   w.run([&] {
      std::string got;
      EXPECT_TRUE(with_retries([&] {
         if (!w.enter_at(30, 30))
            return false;
         got = clicks_of(w.act({"click", "4"}, "click"));
         return got == "2v1 2^2 ";
      })) << got;
      EXPECT_TRUE(w.view.events("drag").empty());
   });
}

TEST(pointer, motion_hovers_without_a_button_and_drags_with_one)
{
   pointer_window w(740);
   w.run([&] {
      std::vector<received> got;
      EXPECT_TRUE(with_retries([&] {
         if (!w.enter_at(20, 20))
            return false;
         got = w.act({"mousemove", "--window", w.id, "70", "50"}, "cursor");
         return !got.empty() && got.back().pos.x == 70 && got.back().pos.y == 50 &&
                w.view.events("drag").empty();
      })) << describe(got);
      for (auto const& c : got)
         EXPECT_EQ(c.detail, static_cast<int>(cursor_tracking::hovering));

      EXPECT_TRUE(with_retries([&] {
         if (!w.enter_at(20, 20))
            return false;
         got = w.act({"mousedown", "1", "mousemove", "--window", w.id, "90", "60", "mouseup", "1"},
                     "drag");
         return !got.empty() && got.back().pos.x == 90 && got.back().pos.y == 60;
      })) << describe(w.view.events());
      for (auto const& d : got) {
         EXPECT_EQ(d.code, 0);  // left
         EXPECT_TRUE(d.down);
         EXPECT_EQ(d.detail, 0);
      }
      // The press and release around the drag are clicks.
      EXPECT_EQ(clicks_of(w.view.events("click")), "0v1 0^2 ");
   });
}

TEST(pointer, entering_and_leaving_report_their_positions)
{
   pointer_window w(860);
   w.run([&] {
      std::vector<received> got;
      EXPECT_TRUE(with_retries([&] {
         xdotool({"windowraise", w.id});
         // Start outside, to the left of the window.
         xdotool({"mousemove", "900", "900"});
         w.forget_what_came();
         // Then out again, 50 pixels to the left of the window.
         got = w.act(
            {"mousemove", "--window", w.id, "40", "30", "sleep", "0.1", "mousemove", "950", "900"},
            "cursor");
         return got.size() >= 2 &&
                got.front().detail == static_cast<int>(cursor_tracking::entering) &&
                got.back().detail == static_cast<int>(cursor_tracking::leaving);
      })) << describe(got);
      EXPECT_EQ(got.front().pos.x, 40);
      EXPECT_EQ(got.front().pos.y, 30);
      EXPECT_LT(got.back().pos.x, -45);  // window-relative, left of its edge
      EXPECT_GT(got.back().pos.x, -55);
   });
}

}  // namespace
