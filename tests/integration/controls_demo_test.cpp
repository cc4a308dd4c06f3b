// The demo: the program against the simulator's demo answers shows the
// control page, and "Search" and the drop-down have something to offer.
#include "controls_layout.hpp"

#include <cstdio>

using namespace controls_test;

namespace {

class Demo : public app_fixture {};

TEST_F(Demo, ThePageComesUpAndSearchAndKnownIdsOfferInverters)
{
   dongle_->set_serial("DEMO00000001");
   dongle_->set_device("present");
   start_simulator(true);
   auto t0 = clock_type::now();
   start_program();
   ASSERT_TRUE(shows(page_shown));
   double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
   // Reported, not judged: how fast depends on the machine's load.
   std::printf("program start to control page: %.2f s\n", seconds);

   // The demo sends its known ids with the page.
   click(known_ids_button);
   ASSERT_TRUE(shows(
      [](image const& img) { return shows_text(img, known_id_item_line(1), "200000000002"); }));
   screen_->key("Escape");
   ASSERT_TRUE(shows([](image const& img) { return ink_width(img, known_id_item_line(1)) == 0; }));

   // "Search" opens the selector with a few inverters.
   click(page_controls[1].at);
   ASSERT_TRUE(shows([](image const& img) {
      return blue_at(img, selector_ok) &&
             shows_text(img, selector_row_line(1), "200000000002 Garage") &&
             shows_text(img, selector_row_line(2), "116012345678 Shed");
   }));
   click(selector_row(2));
   auto from = sim_->event_count();
   click(selector_ok);
   auto sent = sim_->wait_requests(from, 2);
   EXPECT_EQ(sent,
             (std::vector<std::string>{frame20("01ff0006116012345678"), frame20("01f7000100")}));
   // The demo acknowledges the selection with status code 0.
   std::string accepted(first_line("Command accepted."));
   EXPECT_TRUE(shows([&](image const& img) {
      return blue_at(img, dialog_ok) && shows_text(img, dialog_text_line, accepted);
   }));
}

}  // namespace
