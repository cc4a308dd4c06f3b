// What the connection loop shows in the main window: the permission question
// for a dongle that cannot be opened, the connection error, the status page
// while connecting and the end of a session.
#include "controls_layout.hpp"

using namespace controls_test;

namespace {

class ConnectionLoop : public app_fixture {
protected:
   int log_count(std::string const& word) const { return int(dongle_->count(word)); }

   bool question_shown()
   {
      return shows([](image const& img) {
         return blue_at(img, question_ok) && !blue_at(img, question_cancel);
      });
   }

   bool question_gone()
   {
      return shows([](image const& img) { return !blue_at(img, question_ok); });
   }
};

TEST_F(ConnectionLoop, OkToThePermissionQuestionOpensThePermissionsPageAndItAsksAgain)
{
   dongle_->set_device("unopenable");
   start_program(9);
   ASSERT_TRUE(question_shown());
   // The loop waits for the answer: no further attempt while it is open.
   int refused = log_count("open-refused");
   quiet_period(1200ms);
   EXPECT_EQ(log_count("open-refused"), refused);

   click(question_ok);
   ASSERT_TRUE(eventually([&] { return recorder_->calls().size() == 1; }));
   EXPECT_EQ(recorder_->calls()[0],
             std::vector<std::string>{"https://www.example.com/permissions.html"});
   // The next pass asks again.
   ASSERT_TRUE(eventually([&] { return log_count("open-refused") == refused + 1; }));
   EXPECT_TRUE(question_shown());
   click(question_ok);
   EXPECT_TRUE(eventually([&] { return recorder_->calls().size() == 2; }));
}

TEST_F(ConnectionLoop, CancelOpensNothingAndTheQuestionComesBack)
{
   dongle_->set_device("unopenable");
   start_program(9);
   ASSERT_TRUE(question_shown());
   int refused = log_count("open-refused");
   click(question_cancel);
   ASSERT_TRUE(eventually([&] { return log_count("open-refused") == refused + 1; }));
   EXPECT_TRUE(question_shown());
   EXPECT_TRUE(recorder_->calls().empty());
}

TEST_F(ConnectionLoop, AnUnreachableServerIsReportedAndTheNextPassWaitsForOk)
{
   dongle_->set_device("present");
   start_program(9);
   ASSERT_TRUE(shows([](image const& img) {
      return blue_at(img, dialog_ok) &&
             shows_text(img, dialog_text_line, "Error connecting to the server!");
   }));
   int opens = log_count("open");
   quiet_period(1200ms);
   EXPECT_EQ(log_count("open"), opens) << "a new pass started before OK";
   click(dialog_ok);
   // The pass opens the dongle twice: a reading and a writing handle.
   ASSERT_TRUE(eventually([&] { return log_count("open") == opens + 2; }));
   // ... and reports the failure once per pass.
   EXPECT_TRUE(shows([](image const& img) { return blue_at(img, dialog_ok); }));
}

TEST_F(ConnectionLoop, ConnectingShowsItsStatusUntilTheServerSendsThePage)
{
   start_session();
   EXPECT_TRUE(shows([](image const& img) {
      return shows_text(img, status_text_line, "Connecting to server...");
   }));
   sim_->message(0, "01");
   EXPECT_TRUE(shows(page_shown));
}

TEST_F(ConnectionLoop, DongleUpdatingFlagChoosesTheNextPassesStatusPage)
{
   start_session();
   sim_->message(0, "01");
   ASSERT_TRUE(shows(page_shown));
   sim_->message(9, "01");
   sim_->sync();
   dongle_->set_device("absent");
   sim_->command("close last");
   EXPECT_TRUE(shows([](image const& img) {
      return shows_text(img, status_text_line, "Your dongle is updating. Do not disconnect it.");
   }));
   // Opening the dongle again clears the flag.
   dongle_->set_device("present");
   sim_->wait_handshake(sim_->event_count());
   sim_->command("close last");
   dongle_->set_device("absent");
   EXPECT_TRUE(shows([](image const& img) {
      return shows_text(img, status_text_line, "Please connect your Dongle.");
   }));
}

}  // namespace

namespace {

TEST_F(ConnectionLoop, UnpluggingTheDongleUnderAnOpenDialogLeadsBackToWorkingOrder)
{
   start_session();
   sim_->message(0, "1f");
   ASSERT_TRUE(shows(page_shown));
   sim_->message(2, "00010000");
   ASSERT_TRUE(shows([](image const& img) { return blue_at(img, dialog_ok); }));

   // The dongle goes: its next read fails and it is gone from the bus.
   dongle_->set_device("absent");
   dongle_->add_input("fail");
   ASSERT_TRUE(shows([](image const& img) {
      return shows_text(img, status_text_line, "Please connect your Dongle.");
   }));

   // Plugged in again, the next session works as before.
   auto from = sim_->event_count();
   dongle_->set_device("present");
   auto after = sim_->wait_handshake(from);
   sim_->wait_requests(after, 2);
   sim_->message(0, "1f");
   ASSERT_TRUE(shows(page_shown));
   auto before = sim_->event_count();
   click(page_controls[14].at);  // Turn on
   auto sent = sim_->wait_requests(before, 1);
   EXPECT_EQ(sent, std::vector<std::string>{turn_on_frame});
   // A status code shows again: the guard of the lost dialog was cleared.
   sim_->message(2, "00000000");
   EXPECT_TRUE(shows([](image const& img) { return blue_at(img, dialog_ok); }));
}

}  // namespace
