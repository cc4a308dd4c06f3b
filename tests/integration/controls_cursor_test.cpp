// The pointer's shapes with the real program: moving in and out of a text
// box again and again changes the shape each time but makes no new cursors
// in the X server.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

spot const read_alarm_data = {427, 72};
spot const empty_page = {500, 300};  // inside the Data group, below its buttons

class PointerShapes : public viewers_fixture {
protected:
   // Clicks a button and waits for its frame: the moves before it have been
   // handled by then, as the program takes X events in order.
   void sync_through_a_request()
   {
      auto from = sim_->event_count();
      click(read_alarm_data);
      auto sent = sim_->wait_requests(from, 1);
      ASSERT_EQ(sent.size(), 1u);
      ASSERT_EQ(sent.front(), "01080000");
   }

   void cross_the_serial_box()
   {
      screen_->move(window_, serial_box.x, serial_box.y);
      screen_->move(window_, empty_page.x, empty_page.y);
   }
};

TEST_F(PointerShapes, crossing_a_text_box_many_times_makes_no_more_cursors)
{
   start_with_page();
   // The window was mapped under the pointer, before it asked for crossing
   // events: the pointer enters it anew so the program knows it is there.
   screen_->xdotool({"mousemove", "1000", "900"});
   cross_the_serial_box();
   sync_through_a_request();
   long const first = screen_->connection().server_cursors_of(std::stoul(window_));
   // The I-beam over the box and the arrow off it.
   ASSERT_GE(first, 2) << "the X server does not count cursors";

   for (int i = 0; i < 30; ++i)
      cross_the_serial_box();
   sync_through_a_request();
   EXPECT_EQ(screen_->connection().server_cursors_of(std::stoul(window_)), first);
}

}  // namespace
