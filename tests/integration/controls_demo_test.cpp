// The demo: the program against the simulator's demo answers shows the
// control page, "Search" and the drop-down have something to offer, and
// every command button gets an answer that shows.
#include "controls_layout.hpp"

#include <cctype>
#include <cstdio>

using namespace controls_test;

namespace {

class Demo : public app_fixture {
protected:
   // The demo's dongle and the simulator with its demo answers.
   void start_demo_peers()
   {
      dongle_->set_serial("DEMO00000001");
      dongle_->set_device("present");
      start_simulator(true);
   }
};

TEST_F(Demo, ThePageComesUpAndSearchAndKnownIdsOfferInverters)
{
   start_demo_peers();
   auto t0 = clock_type::now();
   start_program();
   ASSERT_TRUE(shows(page_shown));
   double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
   // Reported, not judged: how fast depends on the machine's load.
   std::printf("program start to control page: %.2f s\n", seconds);

   // The demo sends its known ids before the page: once the page shows,
   // the drop-down offers them.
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

// What a command button brings up in the demo: a viewer window of that
// title, a server dialog over the page (a selection or a form), or a status
// message with that text.
enum class answer { window, dialog, status };

struct demo_case {
   std::string button;
   answer kind;
   std::string shown;  // the window's title or the status text
};

std::ostream& operator<<(std::ostream& out, demo_case const& c) { return out << c.button; }

// A server dialog is up: it dims the page (its top-left corner turns darker
// than the page's background) and shows its own blue "OK".
bool server_dialog_shown(image const& img)
{
   if (img.at(3, 3).r >= 30)
      return false;
   int blue = 0;
   for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
         auto p = img.at(x, y);
         if (p.r < 40 && p.g < 40 && p.b > p.r + 80)
            ++blue;
      }
   return blue > 200;
}

class DemoButton : public Demo, public ::testing::WithParamInterface<demo_case> {};

TEST_P(DemoButton, AnswersVisibly)
{
   auto const& c = GetParam();
   auto control = std::find_if(page_controls.begin(), page_controls.end(),
                               [&](control_spot const& s) { return s.name == c.button; });
   ASSERT_NE(control, page_controls.end()) << c.button;
   start_demo_peers();
   start_program();
   ASSERT_TRUE(shows(page_shown));
   click(control->at);
   switch (c.kind) {
   case answer::window: {
      auto window = screen_->wait_window(c.shown, patience);
      if (c.button == "Device info") {
         // The dongle's serial number in the table is the demo dongle's:
         // the value of the first row of its second section.
         area const dongle_serial = {400, 205, 630, 232};
         EXPECT_TRUE(eventually([&] {
            return shows_text(shot_of(window, "device-info"), dongle_serial, "DEMO00000001");
         })) << "ink " << ink_width(shot_of(window, "device-info"), dongle_serial) << ", text "
             << text_width("DEMO00000001");
      }
      break;
   }
   case answer::dialog:
      EXPECT_TRUE(shows(server_dialog_shown));
      break;
   case answer::status:
      EXPECT_TRUE(shows([&](image const& img) {
         return blue_at(img, dialog_ok) && shows_text(img, dialog_text_line, c.shown);
      }));
      break;
   }
}

INSTANTIATE_TEST_SUITE_P(
   commands, DemoButton,
   ::testing::Values(demo_case{"Read alarm data", answer::window, "Alarm-Viewer"},
                     demo_case{"Firmware update", answer::dialog, ""},
                     demo_case{"Read system config", answer::window, "System configuration"},
                     demo_case{"Change power limit", answer::dialog, ""},
                     demo_case{"Grid profile download", answer::window, "Grid profile"},
                     demo_case{"Grid profile upload", answer::dialog, ""},
                     demo_case{"Firmware info", answer::window, "Firmware info"},
                     demo_case{"Run data", answer::window, "Run data"},
                     demo_case{"Set energy", answer::dialog, ""},
                     demo_case{"Device info", answer::window, "Device info"},
                     demo_case{"Update dongle", answer::status, "Command accepted."},
                     demo_case{"Update dongle BL", answer::status, "Command accepted."},
                     demo_case{"Turn on", answer::status, "Command accepted."},
                     demo_case{"Turn off", answer::status, "Command accepted."},
                     demo_case{"Restart", answer::status, "Please wait a moment."},
                     demo_case{"Set (active)", answer::status, "Command accepted."},
                     demo_case{"Set (reactive)", answer::status, "Command accepted."}),
   [](::testing::TestParamInfo<demo_case> const& info) {
      std::string name;
      for (char ch : info.param.button)
         if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
      return name;
   });

}  // namespace
