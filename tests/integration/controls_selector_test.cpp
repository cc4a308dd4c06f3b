// The inverter selector with the real program and server simulator: rows as
// message 12 reports inverters, the "Searching..." placeholder that cannot
// be selected, OK and Cancel with their requests, and what a session end
// leaves behind.
#include "controls_layout.hpp"

#include "core/inverter_id.hpp"

using namespace controls_test;

namespace {

std::string const stop_search = frame20("01f7000100");
std::string const roof_select = frame20("01ff0006116012345678");
// Message 12 payloads: an id, then the name bytes (" Roof", " Attic", "").
std::string const roof_entry = "116012345678"
                               "20526f6f66";
std::string const attic_entry = "1abcdef01234"
                                "204174746963";
std::string const serial_entry = "280000000001";

class Selector : public app_fixture {
protected:
   void SetUp() override
   {
      app_fixture::SetUp();
      start_session();
      sim_->message(0, "1f");
      ASSERT_TRUE(shows(page_shown));
   }

   // The requests that one action sends: waits for `expected` ...
   template <typename Action>
   std::vector<std::string> requests_of(Action&& action, std::size_t expected)
   {
      auto from = sim_->event_count();
      action();
      if (expected > 0)
         sim_->wait_requests(from, expected);
      // ... and nothing more.
      quiet_period(250ms);
      sim_->sync();
      return sim_->requests_since(from);
   }

   bool rows_show(std::vector<std::string> const& labels)
   {
      return shows([&](image const& img) {
         if (!blue_at(img, selector_ok))
            return false;
         for (std::size_t i = 0; i < labels.size(); ++i)
            if (!shows_text(img, selector_row_line(static_cast<int>(i)), labels[i]))
               return false;
         // Nothing below the last row.
         return ink_width(img, selector_row_line(static_cast<int>(labels.size()))) == 0;
      });
   }

   bool selector_closed()
   {
      return shows([](image const& img) { return !blue_at(img, selector_ok); });
   }
};

TEST_F(Selector, SearchingRowCannotBeSelectedAndOkOnlyStopsTheSearch)
{
   sim_->message(12);
   ASSERT_TRUE(rows_show({"Searching..."}));
   click(selector_row(0));
   // The click selects nothing, now or a moment later.
   quiet_period(150ms);
   EXPECT_FALSE(row_selected(image(shot("placeholder")), 0));
   auto sent = requests_of([&] { click(selector_ok); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{stop_search});
   EXPECT_TRUE(selector_closed());
}

TEST_F(Selector, EntriesShowTheirLabelsOnceAndOkSelectsTheChosenOne)
{
   // Entries that arrive before the dialog opens are listed in it.
   sim_->message(12, roof_entry);
   sim_->message(12, serial_entry);
   sim_->message(12, "116012345678"
                     "20476172616765");  // the same id again: dropped
   sim_->message(12);
   std::string serial_label = first_line(serial_text({0x28, 0, 0, 0, 0, 1}));
   ASSERT_TRUE(rows_show({"116012345678 Roof", serial_label}));
   // One more arrives while the dialog is open.
   sim_->message(12, attic_entry);
   ASSERT_TRUE(rows_show({"116012345678 Roof", serial_label, "1ABCDEF01234 Attic"}));

   click(selector_row(0));
   ASSERT_TRUE(shows([](image const& img) { return row_selected(img, 0); }));
   auto sent = requests_of([&] { click(selector_ok); }, 2);
   EXPECT_EQ(sent, (std::vector<std::string>{roof_select, stop_search}));
   EXPECT_TRUE(selector_closed());
   EXPECT_TRUE(
      shows([](image const& img) { return shows_text(img, serial_box_text, "116012345678"); }));

   // OK emptied the list: the next dialog shows the placeholder alone.
   sim_->message(12);
   EXPECT_TRUE(rows_show({"Searching..."}));
}

TEST_F(Selector, AChosenHexadecimalIdIsRefusedButTheSearchStillStops)
{
   sim_->message(12, attic_entry);
   sim_->message(12);
   ASSERT_TRUE(rows_show({"1ABCDEF01234 Attic"}));
   click(selector_row(0));
   ASSERT_TRUE(shows([](image const& img) { return row_selected(img, 0); }));
   auto sent = requests_of([&] { click(selector_ok); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{stop_search});
   EXPECT_TRUE(shows([](image const& img) {
      return blue_at(img, dialog_ok) && shows_text(img, dialog_text_line, "Invalid serial number!");
   }));
   EXPECT_TRUE(shows([](image const& img) { return shows_text(img, serial_box_text, "1"); }));
}

TEST_F(Selector, CancelEmptiesTheListAndOnlyStopsTheSearch)
{
   sim_->message(12, roof_entry);
   sim_->message(12);
   ASSERT_TRUE(rows_show({"116012345678 Roof"}));
   click(selector_row(0));
   auto sent = requests_of([&] { click(selector_cancel); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{stop_search});
   EXPECT_TRUE(selector_closed());
   sim_->message(12);
   EXPECT_TRUE(rows_show({"Searching..."}));
}

TEST_F(Selector, SearchStartsTheSearchAndANewEntryClearsTheSelection)
{
   auto sent = requests_of([&] { click(page_controls[1].at); }, 1);  // Search
   EXPECT_EQ(sent, std::vector<std::string>{frame20("01f7000101")});
   sim_->message(12);
   sim_->message(12, roof_entry);
   ASSERT_TRUE(rows_show({"116012345678 Roof"}));
   click(selector_row(0));
   ASSERT_TRUE(shows([](image const& img) { return row_selected(img, 0); }));
   sim_->message(12, attic_entry);
   EXPECT_TRUE(
      shows([](image const& img) { return !row_selected(img, 0) && !row_selected(img, 1); }));
}

TEST_F(Selector, ASessionEndInTheMiddleClearsTheSessionStateAndNothingBreaks)
{
   sim_->message(11, "116012345678");
   sim_->message(12, roof_entry);
   sim_->message(12);
   ASSERT_TRUE(rows_show({"116012345678 Roof"}));
   click(selector_row(0));

   // The server goes away while the selector is open.
   auto from = sim_->event_count();
   sim_->command("close last");
   auto after = sim_->wait_handshake(from);
   sim_->wait_requests(after, 2);
   sim_->message(0, "1f");
   ASSERT_TRUE(shows(page_shown));

   // The serial-number box is empty, the known ids are gone ...
   EXPECT_TRUE(shows([](image const& img) { return ink_width(img, serial_box_text) == 0; }));
   // The drop-down opens empty. That shows nothing, so what it does tells
   // it: while open it takes a click on the page and only closes (that
   // "Set" sends nothing), and opened again, a click where its first id
   // would be picks none. The program takes X events in order: once the
   // frame of the click after them arrives, all of them have been handled.
   std::string const reactive_limit = frame20("0111000203e8");
   auto before_menu = sim_->event_count();
   click(known_ids_button);
   click(page_controls[17].at);  // Set (active)
   click(known_ids_button);
   click(known_id_item(0));
   click(page_controls[18].at);  // Set (reactive)
   wait_for_state(
      "the reactive limit's frame after the drop-down",
      [&] {
         auto sent = sim_->requests_since(before_menu);
         return std::find(sent.begin(), sent.end(), reactive_limit) != sent.end();
      },
      [&] { return std::to_string(sim_->requests_since(before_menu).size()) + " other requests"; });
   sim_->sync();
   EXPECT_EQ(sim_->requests_since(before_menu), std::vector<std::string>{reactive_limit})
      << "a click reached the page under the drop-down (it was not open), or an id was picked "
         "from it";
   // ... and so are the selector's entries.
   sim_->message(12);
   EXPECT_TRUE(rows_show({"Searching..."}));
   auto sent = requests_of([&] { click(selector_ok); }, 1);
   EXPECT_EQ(sent, std::vector<std::string>{stop_search});
   EXPECT_TRUE(program_->running());
}

}  // namespace
