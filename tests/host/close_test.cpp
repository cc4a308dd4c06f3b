// Close requests and view lifetimes: a WM_DELETE_WINDOW message closes only
// its window, in order (view unregistered, then on_close, then the X window
// destroyed); a window another client destroys closes the same way; a closed
// view ignores host calls; a view destroyed with its window open leaves the
// registry.
#include <gtest/gtest.h>

#include "host/events.hpp"
#include "host/host_state.hpp"
#include "x_test_support.hpp"

#include <atomic>
#include <memory>

namespace {

using namespace host_test;

// Sends the close request a window manager would send.
void send_delete_request(Window w)
{
   x_connection x;
   XEvent e{};
   e.xclient.type = ClientMessage;
   e.xclient.window = w;
   e.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
   e.xclient.format = 32;
   e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
   e.xclient.data.l[1] = CurrentTime;
   XSendEvent(x.get(), w, False, NoEventMask, &e);
   XSync(x.get(), False);
}

bool x_window_exists(Window w)
{
   x_connection x;
   XWindowAttributes attributes;
   // A destroyed window fails the request; this connection's error goes to
   // the process's handler, which only notes it.
   return XGetWindowAttributes(x.get(), w, &attributes) != 0;
}

TEST(close, a_delete_request_closes_only_its_window)
{
   app the_app("close");
   window first("first", 15, {720, 420, 120, 80});
   window second("second", 15, {860, 420, 120, 80});
   recording_view first_view(first);
   recording_view second_view(second);
   Window first_id = x_window_of(first);
   Window second_id = x_window_of(second);

   std::atomic<int> closes{0};
   std::atomic<bool> registered_during_close{true};
   std::atomic<bool> x_window_during_close{false};
   first.on_close = [&] {
      ++closes;
      registered_during_close = window_registry().count(first_id) != 0;
      XWindowAttributes attributes;
      x_window_during_close = XGetWindowAttributes(process_display(), first_id, &attributes);
   };
   std::atomic<int> second_closes{0};
   second.on_close = [&] { ++second_closes; };

   run_loop_with(the_app, [&] {
      ASSERT_TRUE(wait_mapped(first_id) && wait_mapped(second_id));
      send_delete_request(first_id);
      ASSERT_TRUE(wait_until([&] { return closes.load() == 1; }));
      ASSERT_TRUE(wait_until([&] { return !x_window_exists(first_id); }));

      // The other window still works: it is polled and it redraws.
      std::size_t polls = second_view.poll_times().size();
      EXPECT_TRUE(wait_until([&] { return second_view.poll_times().size() > polls + 2; }));
      int draws = second_view.draws();
      x_connection x;
      XClearArea(x.get(), second_id, 0, 0, 10, 10, True);
      XSync(x.get(), False);
      EXPECT_TRUE(wait_until([&] { return second_view.draws() > draws; }));
      // The closed one is polled no more.
      polls = first_view.poll_times().size();
      test_support::quiet_period(150ms);
      EXPECT_EQ(first_view.poll_times().size(), polls);
   });

   EXPECT_EQ(closes.load(), 1);
   EXPECT_EQ(second_closes.load(), 0);
   EXPECT_FALSE(registered_during_close.load());
   EXPECT_TRUE(x_window_during_close.load());
   EXPECT_FALSE(first_view.is_open());
   EXPECT_TRUE(second_view.is_open());
   EXPECT_EQ(window_registry().count(first_id), 0u);
   EXPECT_EQ(window_registry().count(second_id), 1u);
   EXPECT_TRUE(x_window_exists(second_id));

   // Host calls on the closed view do nothing and raise nothing.
   int draws = first_view.draws();
   first_view.refresh();
   first_view.refresh({0, 0, 5, 5});
   first_view.host_redraw({0, 0, 5, 5});
   first_view.apply_size_limits({{10, 10}, {20, 20}});
   EXPECT_EQ(first_view.draws(), draws);
   EXPECT_EQ(first_view.size().x, 0);
   EXPECT_EQ(first.size().x, 0);   // its X window is gone
   close_view_window(first_view);  // a second close does nothing
   EXPECT_EQ(closes.load(), 1);
}

// Another client destroys the window (as xdotool's windowclose does): it
// closes as on a close request, and the program asks nothing more of the
// window that is gone. The window goes while the program is halfway through
// a redraw and has another exposure queued: the drawing of both must not
// reach the window.
TEST(close, a_window_destroyed_by_another_client_closes_as_on_a_request)
{
   app the_app("close");
   window win("destroyed", 15, {720, 620, 120, 80});
   recording_view view(win);
   Window id = x_window_of(win);
   std::atomic<int> closes{0};
   win.on_close = [&] { ++closes; };
   // The first redraw (the mapping's exposure) waits inside its drawing
   // until the window is gone.
   std::atomic<bool> drawing{false};
   std::atomic<bool> destroyed{false};
   view.set_painter([&](cairo_t* context) {
      if (!drawing.exchange(true))
         wait_until([&] { return destroyed.load(); });
      cairo_set_source_rgb(context, 1, 0, 0);
      cairo_paint(context);
   });

   XSync(process_display(), False);
   last_x_error = 0;
   run_loop_with(the_app, [&] {
      ASSERT_TRUE(wait_until([&] { return drawing.load(); })) << "the window was never drawn";
      x_connection x;
      XClearArea(x.get(), id, 0, 0, 10, 10, True);
      XDestroyWindow(x.get(), id);
      XSync(x.get(), False);
      destroyed = true;
      ASSERT_TRUE(wait_until([&] { return closes.load() == 1; }))
         << "the destroyed window was not closed";
   });

   XSync(process_display(), False);
   EXPECT_EQ(last_x_error, 0) << "a request on the window that was gone";
   EXPECT_EQ(closes.load(), 1);
   EXPECT_FALSE(view.is_open());
   EXPECT_EQ(window_registry().count(id), 0u);
   EXPECT_EQ(win.size().x, 0);
}

TEST(close, closing_the_hovered_window_clears_the_hover)
{
   window win("hovered", 15, {40, 560, 120, 80});
   recording_view view(win);
   XEvent enter{};
   enter.xcrossing.type = EnterNotify;
   enter.xcrossing.window = x_window_of(win);
   enter.xcrossing.display = process_display();
   dispatch_event(enter);
   ASSERT_EQ(hovered_view, view.host());
   close_view_window(view);
   EXPECT_EQ(hovered_view, nullptr);
   view.set_cursor(cursor_type::ibeam);  // nothing under the pointer: no effect
   EXPECT_EQ(hovered_view, nullptr);
}

TEST(close, the_close_handler_may_destroy_the_view_and_the_window)
{
   app the_app("close");
   auto win = std::make_unique<window>("owned", 15, rect{720, 520, 120, 80});
   auto view = std::make_unique<recording_view>(*win);
   Window id = x_window_of(*win);
   std::atomic<bool> closed{false};
   // A table viewer forgets its view when its window closes.
   win->on_close = [&] {
      view.reset();
      win.reset();
      closed = true;
   };
   run_loop_with(the_app, [&] {
      ASSERT_TRUE(wait_mapped(id));
      send_delete_request(id);
      EXPECT_TRUE(wait_until([&] { return closed.load(); }));
      EXPECT_TRUE(wait_until([&] { return !x_window_exists(id); }));
   });
   EXPECT_EQ(window_registry().count(id), 0u);
}

TEST(close, a_view_destroyed_with_its_window_open_leaves_the_registry)
{
   app the_app("close");
   window win("orphan", 15, {860, 520, 120, 80});
   Window id = x_window_of(win);
   auto view = std::make_unique<recording_view>(win);
   ASSERT_EQ(window_registry().count(id), 1u);
   XEvent enter{};
   enter.xcrossing.type = EnterNotify;
   enter.xcrossing.window = id;
   enter.xcrossing.display = process_display();
   dispatch_event(enter);
   ASSERT_NE(hovered_view, nullptr);

   view.reset();
   EXPECT_EQ(window_registry().count(id), 0u);
   EXPECT_EQ(hovered_view, nullptr);
   EXPECT_EQ(win.host()->view, nullptr);

   // Events for the window now go nowhere, and the loop carries on.
   recording_view witness(win);  // a new view takes the window over
   Window witness_id = x_window_of(win);
   run_loop_with(the_app, [&] {
      x_connection x;
      int draws = witness.draws();
      XClearArea(x.get(), witness_id, 0, 0, 10, 10, True);
      XSync(x.get(), False);
      EXPECT_TRUE(wait_until([&] { return witness.draws() > draws; }));
   });
   EXPECT_EQ(window_registry().at(id), &witness);
}

TEST(close, a_window_object_destroyed_before_its_view_is_not_called_on_close)
{
   app the_app("close");
   auto win = std::make_unique<window>("gone", 15, rect{720, 620, 120, 80});
   recording_view view(*win);
   Window id = x_window_of(*win);
   bool called = false;
   win->on_close = [&] { called = true; };
   win.reset();  // the X window stays, the view still draws in it
   ASSERT_TRUE(view.is_open());
   run_loop_with(the_app, [&] {
      send_delete_request(id);
      // Watched through the test's own connection: the view's record belongs
      // to the UI thread.
      EXPECT_TRUE(wait_until([&] { return !x_window_exists(id); }));
   });
   EXPECT_FALSE(view.is_open());
   EXPECT_FALSE(called);
   EXPECT_FALSE(x_window_exists(id));
}

}  // namespace
