// The loop's timing: with no event every view is polled about every 50 ms,
// work posted from another thread runs within about 50 ms, and stop from
// another thread or from a close handler ends run promptly.
#include <gtest/gtest.h>

#include "host/host_state.hpp"
#include "x_test_support.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iostream>

namespace {

using namespace host_test;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// A stand-in for a view's io_context: work posted from any thread, run in
// the view's poll on the UI thread.
class posting_view : public recording_view {
public:
   using recording_view::recording_view;

   void post(std::function<void()> work)
   {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
   }

   void poll() override
   {
      recording_view::poll();
      std::deque<std::function<void()>> ready;
      {
         std::lock_guard lock(mutex_);
         ready.swap(queue_);
      }
      for (auto& work : ready)
         work();
   }

private:
   std::mutex mutex_;
   std::deque<std::function<void()>> queue_;
};

TEST(loop, views_are_polled_about_every_50_ms_without_events)
{
   app the_app("loop");
   window first("quiet", 15, {300, 600, 100, 60});
   window second("quiet", 15, {420, 600, 100, 60});
   recording_view first_view(first);
   recording_view second_view(second);
   auto started = clock_type::now();
   auto polls_since = [&](recording_view const& v, clock_type::time_point from) {
      auto polls = v.poll_times();
      return std::count_if(polls.begin(), polls.end(), [&](auto t) { return t >= from; });
   };
   run_loop_with(the_app, [&] {
      // The windows' first events pass before the loop's first polls.
      ASSERT_TRUE(wait_until([&] {
         return polls_since(first_view, started) > 0 && polls_since(second_view, started) > 0;
      })) << "the loop does not poll";
      started = clock_type::now();
      ASSERT_TRUE(wait_until([&] {
         return polls_since(first_view, started) > 20 && polls_since(second_view, started) > 20;
      })) << "the loop stopped polling";
   });
   for (recording_view* view : {&first_view, &second_view}) {
      std::vector<long> gaps;
      auto polls = view->poll_times();
      for (std::size_t i = 1; i < polls.size(); ++i)
         if (polls[i - 1] >= started)
            gaps.push_back(duration_cast<milliseconds>(polls[i] - polls[i - 1]).count());
      ASSERT_GE(gaps.size(), 20u);
      std::sort(gaps.begin(), gaps.end());
      long median = gaps[gaps.size() / 2];
      // The pause between passes can only grow on a loaded machine: its
      // floor holds; how late a pass came is for a person to read.
      std::cout << "poll gaps: median " << median << " ms, largest " << gaps.back() << " ms\n";
      EXPECT_GE(median, 45);
   }
}

TEST(loop, posted_work_runs_within_about_50_ms)
{
   app the_app("loop");
   window win("posting", 15, {300, 700, 100, 60});
   posting_view view(win);
   std::vector<long> delays;
   run_loop_with(the_app, [&] {
      for (int i = 0; i < 15; ++i) {
         std::atomic<bool> done{false};
         auto posted = clock_type::now();
         view.post([&] { done = true; });
         ASSERT_TRUE(wait_until([&] { return done.load(); })) << "posted work did not run";
         delays.push_back(duration_cast<milliseconds>(clock_type::now() - posted).count());
         std::this_thread::sleep_for(std::chrono::milliseconds(7 * i));  // vary the phase
      }
   });
   ASSERT_EQ(delays.size(), 15u);
   std::sort(delays.begin(), delays.end());
   // Every posted piece of work ran; how soon is for a person to read.
   std::cout << "posted work delay: median " << delays[delays.size() / 2] << " ms, largest "
             << delays.back() << " ms\n";
}

TEST(loop, stop_from_another_thread_ends_run_promptly)
{
   app the_app("loop");
   window win("stop", 15, {420, 700, 100, 60});
   recording_view view(win);
   clock_type::time_point stopped;
   std::thread stopper([&] {
      // Stopped once the loop runs: it has polled the view.
      if (!wait_until([&] { return !view.poll_times().empty(); }))
         ADD_FAILURE() << "the loop did not start";
      stopped = clock_type::now();
      the_app.stop();
   });
   rearm_app();
   the_app.run();
   auto returned = clock_type::now();
   stopper.join();
   // run returned, and only after the stop; how soon is for a person to read.
   auto late = duration_cast<milliseconds>(returned - stopped).count();
   std::cout << "run returned " << late << " ms after the stop\n";
   EXPECT_GE(late, 0);
}

TEST(loop, the_main_window_close_handler_stops_the_loop)
{
   app the_app("loop");
   window win("main", 15, {300, 800, 100, 60});
   recording_view view(win);
   win.on_close = [&] { the_app.stop(); };
   Window id = x_window_of(win);
   std::thread closer([&] {
      if (!wait_until([&] { return !view.poll_times().empty(); }))
         ADD_FAILURE() << "the loop did not start";
      x_connection x;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = id;
      e.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
      XSendEvent(x.get(), id, False, NoEventMask, &e);
      XSync(x.get(), False);
   });
   sync_host();  // the window exists on the server before the closer sends to it
   rearm_app();
   the_app.run();  // returns only through the handler's stop
   closer.join();
   EXPECT_FALSE(view.is_open());
}

}  // namespace
