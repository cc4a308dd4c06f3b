// Server messages that the main window shows: status codes (2), the busy bar
// (4), URLs to open (7), and a new control page (0) that must wait while a
// worker's question is open.
#include "controls_layout.hpp"

#include "ui/control_rules.hpp"

using namespace controls_test;

namespace {

class Messages : public page_fixture {
protected:
   void SetUp() override
   {
      app_fixture::SetUp();
      start_session();
      sim_->message(0, "1f");
      ASSERT_TRUE(shows(page_shown));
   }

   bool status_shown(std::uint16_t code)
   {
      std::string text(ui::status_text(code));
      return shows([&](image const& img) {
         return blue_at(img, dialog_ok) && shows_text(img, dialog_text_line, text);
      });
   }

   bool no_dialog()
   {
      return shows([](image const& img) { return !blue_at(img, dialog_ok) && page_shown(img); });
   }
};

TEST_F(Messages, EachStatusCodeShowsItsTextOnceAndOthersNothing)
{
   for (std::uint16_t code = 0; code < 8; ++code) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%04x%04x", code, 0xBEEF);
      sim_->message(2, hex);
      ASSERT_TRUE(status_shown(code)) << "code " << code;
      // A second status while the first is open is dropped, not queued.
      sim_->message(2, "00010000");
      ASSERT_NO_FATAL_FAILURE(all_taken());
      click(dialog_ok);
      ASSERT_TRUE(no_dialog()) << "code " << code;
   }
   // Codes above 7 show nothing and leave the way open for the next one.
   sim_->message(2, "00080000");
   sim_->message(2, "ffff0000");
   ASSERT_NO_FATAL_FAILURE(all_taken());
   EXPECT_TRUE(no_dialog());
   sim_->message(2, "00050000");
   EXPECT_TRUE(status_shown(5));
}

TEST_F(Messages, ANewPageLetsTheNextStatusShowEvenIfItsDialogWasRemoved)
{
   sim_->message(2, "00000000");
   ASSERT_TRUE(status_shown(0));
   // The rebuild replaces the content, dialog and all, and clears the guard.
   sim_->message(0, "1f");
   ASSERT_TRUE(no_dialog());
   sim_->message(2, "00030000");
   EXPECT_TRUE(status_shown(3));
}

TEST_F(Messages, TheBusyBarFollowsMessage4AndSurvivesARebuild)
{
   EXPECT_FALSE(busy_shown(image(shot("idle"))));
   sim_->message(4, "01");
   ASSERT_TRUE(shows(busy_shown));
   image all_enabled(shot("busy"));
   sim_->message(4, "01");  // already busy: nothing changes
   sim_->message(0, "01");
   // The rebuilt page shows "Search" disabled, and the bar still on it.
   ASSERT_TRUE(shows([&](image const& img) {
      return page_shown(img) && !looks_enabled(img, all_enabled, page_controls[1].at);
   }));
   EXPECT_TRUE(busy_shown(image(shot("rebuilt"))));
   sim_->message(4, "02");  // anything but 1 stops it
   EXPECT_TRUE(shows([](image const& img) { return !busy_shown(img); }));
}

TEST_F(Messages, AServerUrlReachesTheOpenerAsOneArgumentAndStartsNothingElse)
{
   auto marker = dir_ / "started";
   std::string url = "https://example.com/a b?q=\"x\"&r='y'; touch " + marker.string() +
                     " & touch " + marker.string() + " $(touch " + marker.string() + ")";
   // Refused schemes first: only the last message opens anything.
   for (std::string const& refused :
        {std::string("ftp://example.com"), std::string("mailto:help@example.com"),
         std::string("HTTPS://example.com"), std::string("https:/")})
      sim_->message(7, to_hex(refused));
   sim_->message(7, to_hex(url));
   ASSERT_TRUE(eventually([&] { return !recorder_->calls().empty(); }));
   // The refused ones, taken before, open nothing, now or a moment later.
   quiet_period(300ms);
   auto calls = recorder_->calls();
   ASSERT_EQ(calls.size(), 1u);
   EXPECT_EQ(calls[0], std::vector<std::string>{url});
   EXPECT_FALSE(fs::exists(marker));
}

class MessagesWithUpdate : public app_fixture {};

// The update question of the "good" offer is a two-button dialog.
bool question_up(image const& img)
{
   for (int y = 300; y < 420; y += 2) {
      auto p = img.at(445, y);
      if (p.b > p.r + 60)
         return true;
   }
   return false;
}

spot question_cancel_button(image const& img)
{
   for (int y = 300; y < 420; ++y) {
      auto p = img.at(445, y);
      if (p.b > p.r + 60)
         return {350, y + 4};
   }
   return {350, 360};
}

TEST_F(MessagesWithUpdate, APageThatArrivesWhileAQuestionIsOpenWaitsForTheAnswer)
{
   use_update_host();
   dongle_->set_serial("SIM0001");
   dongle_->set_device("present");
   start_simulator();
   start_program();

   // The silent check at start-up finds the offer and asks: say no.
   ASSERT_TRUE(shows(question_up));
   click(question_cancel_button(image(shot("startup-question"))));
   auto after = sim_->wait_handshake();
   sim_->wait_requests(after, 2);
   sim_->message(0, "01");
   ASSERT_TRUE(shows(page_shown));

   // Asked again from the page, the question holds the UI lock while three
   // pages arrive.
   click(page_controls[20].at);  // Check for updates
   ASSERT_TRUE(shows(question_up));
   sim_->message(0, "00");
   sim_->message(0, "10");
   sim_->message(0, "1f");
   sim_->sync();
   quiet_period(400ms);
   image during(shot("question-open"));
   EXPECT_TRUE(question_up(during)) << "a page replaced the open question";

   click(question_cancel_button(during));
   // One rebuild, with the newest flags: everything enabled.
   auto newest_flags = [](image const& img) {
      if (question_up(img) || !page_shown(img))
         return false;
      for (auto const& c : page_controls)
         if ((c.mask == 0x10 || c.mask == 0x08) && patch_brightness(img, c.at) <= 90.0)
            return false;
      return true;
   };
   EXPECT_TRUE(shows(newest_flags)) << "the page never showed the newest flags' controls enabled";
}

}  // namespace
