// The view's loop: work posted from other threads runs in poll on the
// calling (UI) thread, refreshes are posted and merged, and the busy bar
// animates from the loop while busy and on screen.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace cycfi::elements;
using namespace std::chrono_literals;

TEST(view, posted_work_runs_in_poll_on_the_polling_thread)
{
   view v({100, 100});
   std::atomic<int> ran = 0;
   std::thread::id where;
   std::thread worker([&] {
      for (int i = 0; i < 100; ++i)
         v.post([&] {
            where = std::this_thread::get_id();
            ++ran;
         });
   });
   worker.join();
   EXPECT_EQ(ran, 0);
   v.poll();
   EXPECT_EQ(ran, 100);
   EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(view, refresh_is_posted_and_merged)
{
   view v({100, 100});
   v.poll();
   auto before = v.redraw_count();
   std::thread worker([&] {
      for (int i = 0; i < 10; ++i)
         v.refresh();
   });
   worker.join();
   EXPECT_EQ(v.redraw_count(), before);
   v.poll();
   EXPECT_EQ(v.redraw_count(), before + 1);
}

TEST(view, delayed_work_waits_for_its_time)
{
   view v({100, 100});
   bool ran = false;
   auto start = std::chrono::steady_clock::now();
   v.post(30ms, [&] { ran = true; });
   v.poll();
   EXPECT_FALSE(ran);
   ASSERT_TRUE(elements_test::poll_until(v, [&] { return ran; }));
   EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(view, a_destroyed_view_drops_its_pending_work)
{
   // Work still waiting for its time, and work posted but not yet polled:
   // neither runs, not even when the view's end cancels the wait.
   bool delayed_ran = false, posted_ran = false;
   {
      view v({100, 100});
      v.post(std::chrono::hours(1), [&] { delayed_ran = true; });
      v.poll();  // arms the timer
      v.post([&] { posted_ran = true; });
   }
   EXPECT_FALSE(delayed_ran);
   EXPECT_FALSE(posted_ran);
}

TEST(busy_bar, animates_while_busy_and_stops_when_idle)
{
   view v({300, 40});
   using bar_type = basic_status_bar<rbox_element, rbox_element, busy_bar_base>;
   auto bar = std::make_shared<bar_type>(
      rbox_element(rgba(0, 0, 0, 1), 4),
      rbox_element(rgba(65 / 255.f, 105 / 255.f, 225 / 255.f, 0.4f), 4), 0.0, 0.0);
   v.content(margin(5, vsize(25, hold(bar))));
   EXPECT_EQ(bar->value(), 0);
   EXPECT_FALSE(bar->is_animating());

   bar->value(0.05, v);
   EXPECT_TRUE(bar->is_animating());
   double p0 = bar->position();
   ASSERT_TRUE(elements_test::poll_until(v, [&] { return bar->position() != p0; }));
   auto redraws = v.redraw_count();
   EXPECT_GT(redraws, 0u);

   bar->value(0, v);
   EXPECT_FALSE(bar->is_animating());
   double p1 = bar->position();
   auto end = std::chrono::steady_clock::now() + 120ms;
   while (std::chrono::steady_clock::now() < end)
      v.poll();
   EXPECT_EQ(bar->position(), p1);
}

TEST(busy_bar, the_indicator_shows_only_while_busy)
{
   view v({300, 40});
   using bar_type = basic_status_bar<rbox_element, rbox_element, busy_bar_base>;
   auto bar = std::make_shared<bar_type>(rbox_element(rgba(0, 0, 0, 1), 4),
                                         rbox_element(rgba(1, 1, 1, 1), 4), 0.0, 0.0);
   v.content(hold(bar));
   std::uint32_t idle = elements_test::rendering(v).pixel(20, 20);
   bar->value(0.5, v);
   std::uint32_t busy = elements_test::rendering(v).pixel(20, 20);
   EXPECT_NE(idle, busy);
   bar->value(0, v);
}

TEST(busy_bar, off_screen_it_stops_its_frames_and_on_screen_again_it_sweeps_on)
{
   // The bar stays busy while another page shows (the status page after a
   // session): its frames would redraw a screen that does not change.
   view v({300, 40});
   using bar_type = basic_status_bar<rbox_element, rbox_element, busy_bar_base>;
   auto bar = std::make_shared<bar_type>(rbox_element(rgba(0, 0, 0, 1), 4),
                                         rbox_element(rgba(1, 1, 1, 1), 4), 0.0, 0.0);
   v.content(hold(bar));
   elements_test::draw(v);
   bar->value(0.05, v);
   v.content(box_element(rgba(0, 0, 0, 1)));
   elements_test::draw(v);
   ASSERT_TRUE(elements_test::poll_until(v, [&] { return !bar->is_animating(); }))
      << "the bar animates while it is not on screen";
   EXPECT_EQ(bar->value(), 0.05);
   double position = bar->position();
   auto redraws = v.redraw_count();
   bool waited = false;
   v.post(3 * busy_bar_base::frame_time, [&] { waited = true; });
   ASSERT_TRUE(elements_test::poll_until(v, [&] { return waited; }));
   EXPECT_EQ(v.redraw_count(), redraws);
   EXPECT_EQ(bar->position(), position);

   // Shown again, the first draw starts the sweep.
   v.content(hold(bar));
   elements_test::draw(v);
   EXPECT_TRUE(bar->is_animating());
   ASSERT_TRUE(elements_test::poll_until(v, [&] { return bar->position() != position; }));
   bar->value(0, v);
}
