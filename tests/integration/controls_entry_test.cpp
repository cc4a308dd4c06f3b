// Typing into the control page: the power-limit boxes and the serial-number
// box are filtered as the user types, and what they hold goes out byte for
// byte; a bad serial number is refused with "Invalid serial number!".
#include "controls_layout.hpp"

#include "core/inverter_id.hpp"

using namespace controls_test;

namespace {

std::string const roof_select = frame20("01ff0006116012345678");

class Entry : public page_fixture {
protected:
   void SetUp() override
   {
      app_fixture::SetUp();
      start_session();
      sim_->message(0, "1f");
      ASSERT_TRUE(shows(page_shown));
   }

   // Replaces a box's text by typing, key by key.
   void type_into(spot box, std::string const& text)
   {
      click(box);
      screen_->key("ctrl+a");
      screen_->key("BackSpace");
      if (!text.empty())
         screen_->type(text);
   }

   // The requests that one action sends (waits for `expected`, then lets a
   // quiet period pass to see that nothing more comes).
   template <typename Action>
   std::vector<std::string> requests_of(Action&& action, std::size_t expected)
   {
      auto from = sim_->event_count();
      action();
      if (expected > 0)
         sim_->wait_requests(from, expected);
      quiet_period(250ms);
      sim_->sync();
      return sim_->requests_since(from);
   }

   bool invalid_serial_shown()
   {
      return shows([](image const& img) {
         return blue_at(img, dialog_ok) &&
                shows_text(img, dialog_text_line, "Invalid serial number!");
      });
   }

   void dismiss_alert()
   {
      click(dialog_ok);
      ASSERT_TRUE(shows([](image const& img) { return !blue_at(img, dialog_ok); }));
   }
};

TEST_F(Entry, PercentageBoxesKeepAWholePercentageAndSendItTimesTen)
{
   struct {
      std::string typed;
      spot box;
      std::string frame;  // after Enter; empty: nothing goes out
   } const cases[] = {
      {"250", active_percent_box, frame20("010d000203e8")},
      {"1000", active_percent_box, frame20("010d000203e8")},
      {"4x", active_percent_box, frame20("010d00020028")},
      {"7%", active_percent_box, frame20("010d00020046")},
      // Typed key by key, "12.5" ends as 125, and so as 100.
      {"12.5", active_percent_box, frame20("010d000203e8")},
      {"0", active_percent_box, frame20("010d00020000")},
      {"099", active_percent_box, frame20("010d000203de")},
      {"50", reactive_percent_box, frame20("0111000201f4")},
      {"", reactive_percent_box, ""},
   };
   for (auto const& c : cases) {
      type_into(c.box, c.typed);
      auto sent = requests_of([&] { screen_->key("Return"); }, c.frame.empty() ? 0 : 1);
      if (c.frame.empty())
         EXPECT_TRUE(sent.empty()) << "'" << c.typed << "' sent " << sent.size();
      else
         EXPECT_EQ(sent, std::vector<std::string>{c.frame}) << "typed '" << c.typed << "'";
   }
   // "Set" sends what the box holds, twice when pressed twice.
   type_into(reactive_percent_box, "50");
   auto sent = requests_of(
      [&] {
         click(page_controls[18].at);
         click(page_controls[18].at);
      },
      2);
   EXPECT_EQ(sent, (std::vector<std::string>{frame20("0111000201f4"), frame20("0111000201f4")}));
}

TEST_F(Entry, ANewPageResetsThePercentagesButKeepsTheSerialNumber)
{
   type_into(active_percent_box, "7");
   type_into(serial_box, "116012345678");
   // The keys and the server's message take different roads: let the keys
   // land first.
   ASSERT_TRUE(shows([](image const& img) {
      return shows_text(img, active_percent_text, "7") &&
             shows_text(img, serial_box_text, "116012345678");
   }));
   sim_->message(0, "1f");
   // The new page is up once the box no longer shows what was typed.
   ASSERT_TRUE(shows([](image const& img) {
      return page_shown(img) && !shows_text(img, active_percent_text, "7");
   })) << "the new page did not reset the percentage";
   auto sent = requests_of(
      [&] {
         click(page_controls[17].at);  // Set (active)
         click(page_controls[0].at);   // Apply
      },
      2);
   EXPECT_EQ(sent, (std::vector<std::string>{frame20("010d000203e8"), roof_select}));
}

TEST_F(Entry, TwelveDigitsSelectTheInverterByApplyAndByEnterOnce)
{
   // The letter is dropped as it is typed.
   type_into(serial_box, "1160a12345678");
   auto sent = requests_of([&] { click(page_controls[0].at); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{roof_select});
   sent = requests_of([&] { screen_->key("Return"); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{roof_select});
}

TEST_F(Entry, ASerialTextWithMatchingCheckCharactersSelectsItsInverter)
{
   std::string text = serial_text({0x28, 0x00, 0x00, 0x00, 0x00, 0x01});
   type_into(serial_box, text);
   auto sent = requests_of([&] { click(page_controls[0].at); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{frame20("01ff0006280000000001")});
}

TEST_F(Entry, BadSerialNumbersAreRefusedAndSendNothing)
{
   std::string good = serial_text({0x28, 0x00, 0x00, 0x00, 0x00, 0x01});
   std::string bad_check = good;
   bad_check[12] = bad_check[12] == '0' ? '1' : '0';
   std::string lower = good;
   lower[3] = 'a';
   for (std::string const& text : {std::string(), std::string("11601234567"),
                                   std::string("1160123456789"), bad_check, lower}) {
      type_into(serial_box, text);
      auto sent = requests_of([&] { click(page_controls[0].at); }, 0);
      EXPECT_TRUE(sent.empty()) << text;
      EXPECT_TRUE(invalid_serial_shown()) << text;
      dismiss_alert();
   }
}

TEST_F(Entry, APickFromTheKnownIdsIsWrittenIntoTheBoxAndSubmitted)
{
   sim_->message(11, "116012345678"
                     "280000000001"
                     "10ab00000001");
   // A menu opened before the ids arrive stays empty while it is open.
   ASSERT_NO_FATAL_FAILURE(all_taken());
   click(known_ids_button);
   ASSERT_TRUE(shows([](image const& img) {
      return shows_text(img, known_id_item_line(0), "116012345678") &&
             shows_text(img, known_id_item_line(2), "10AB00000001");
   }));
   auto sent = requests_of([&] { click(known_id_item(0)); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{roof_select});
   EXPECT_TRUE(
      shows([](image const& img) { return shows_text(img, serial_box_text, "116012345678"); }));

   // A hexadecimal id goes through the box's filter: "10" is left, refused.
   click(known_ids_button);
   ASSERT_TRUE(shows(
      [](image const& img) { return shows_text(img, known_id_item_line(2), "10AB00000001"); }));
   sent = requests_of([&] { click(known_id_item(2)); }, 0);
   EXPECT_TRUE(sent.empty());
   EXPECT_TRUE(invalid_serial_shown());
   dismiss_alert();
   EXPECT_TRUE(shows([](image const& img) { return shows_text(img, serial_box_text, "10"); }));
}

TEST_F(Entry, ALongListOfKnownIdsScrollsInsideTheWindowAndItsLastIdIsPickedAndApplied)
{
   // Sixty ids, 1160123456 followed by 00 to 59: 1,200 pixels of items in a
   // 500-pixel window.
   std::string ids;
   for (int i = 0; i < 60; ++i)
      ids += "1160123456" + std::to_string(i / 10) + std::to_string(i % 10);
   sim_->message(11, ids);
   ASSERT_NO_FATAL_FAILURE(all_taken());
   click(known_ids_button);
   // Too long to fit below its button, the menu fills the window's height:
   // its first item at the top of the window.
   auto line_at = [](int top) { return area{226, top + 1, 352, top + 16}; };
   ASSERT_TRUE(shows([&](image const& img) {
      return shows_text(img, line_at(0), "116012345600") &&
             shows_text(img, line_at(480), "116012345624");
   }));
   // End scrolls to the last item, at the bottom of the window.
   screen_->key("End");
   ASSERT_TRUE(shows([&](image const& img) {
      return shows_text(img, line_at(480), "116012345659") &&
             shows_text(img, line_at(0), "116012345635");
   }));
   std::string const last = frame20("01ff0006116012345659");
   auto sent = requests_of([&] { click({285, 488}); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{last});
   ASSERT_TRUE(shows([](image const& img) {
      return shows_text(img, serial_box_text, "116012345659") && page_shown(img);
   }));
   // "Apply" sends it again.
   sent = requests_of([&] { click(page_controls[0].at); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{last});
}

TEST_F(Entry, TheDropDownWorksEvenWhileTheSerialBoxIsDisabled)
{
   // The ids come before the page that disables the box: once that page
   // shows, the drop-down has them (a menu opened before they arrive would
   // be empty).
   image all_enabled(shot("all-enabled"));
   sim_->message(11, "116012345678");
   sim_->message(0, "00");
   ASSERT_TRUE(shows([&](image const& img) { return !serial_box_enabled(img, all_enabled); }));
   click(known_ids_button);
   ASSERT_TRUE(shows(
      [](image const& img) { return shows_text(img, known_id_item_line(0), "116012345678"); }));
   auto sent = requests_of([&] { click(known_id_item(0)); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{roof_select});
}

}  // namespace
