// The dialogs that worker threads ask for, on an off-screen view of the main
// window's size whose loop the test runs as the UI thread.
#include "ui/worker_dialogs.hpp"

#include "core/shared_flags.hpp"
#include "tests/elements/harness.hpp"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

// Where the buttons of a message dialog of the usual size are.
el::point const ok_button = {470, 320};
el::point const cancel_button = {370, 320};

// The test thread plays the UI thread: worker calls run under std::async and block until the test
// polls the view and clicks a button.
class WorkerDialogs : public ::testing::Test {
protected:
   // The button coordinates above hold only for this view size.
   el::view_ptr view = std::make_shared<el::view>(el::extent{660, 500});

   // The count must match exactly, so with the default a second popup open at the same time also
   // fails the wait.
   bool dialog_open(std::size_t count = 1)
   {
      return test::poll_until(*view, [&] { return view->popup_count() == count; });
   }

   // The click goes to a fixed point, so the dialog needs its layout first; the poll afterwards
   // runs what the click left queued, so callers can check popup_count() at once.
   void press(el::point p)
   {
      test::draw(*view);  // lays the dialog out
      test::click(*view, p);
      view->poll();
   }

   // Runs the loop for a while and tells whether the worker is still waiting.
   template <typename T>
   bool still_waiting(std::future<T>& f)
   {
      // The condition is never true, so the loop turns for the full 150 ms and a call that returns
      // too early has time to finish.
      test::poll_until(*view, [] { return false; }, 150ms);
      return f.wait_for(0ms) == std::future_status::timeout;
   }

   // The flag outlives a test: StatusCodesShowOneDialogAtATime ends with a dialog open and the
   // flag set, which would make a later show_server_msg drop its message.
   void TearDown() override { server_msg_shown = false; }
};

TEST_F(WorkerDialogs, AskYesNoGivesOneForOkAndZeroForCancel)
{
   struct {
      el::point button;
      int answer;
   } const cases[] = {{ok_button, 1}, {cancel_button, 0}};
   for (auto const& c : cases) {
      auto answer = std::async(std::launch::async, [&] { return ask_yes_no(view, "Go on?"); });
      ASSERT_TRUE(dialog_open());
      EXPECT_TRUE(still_waiting(answer));
      press(c.button);
      // Checked before get(), which would block the very thread that has to run the loop.
      ASSERT_EQ(answer.wait_for(2s), std::future_status::ready);
      EXPECT_EQ(answer.get(), c.answer);
      EXPECT_EQ(view->popup_count(), 0u);
   }
}

TEST_F(WorkerDialogs, ErrorDialogReturnsOnlyAfterOk)
{
   auto done = std::async(std::launch::async, [&] { error_dialog(view, "It failed."); });
   ASSERT_TRUE(dialog_open());
   EXPECT_TRUE(still_waiting(done));
   press(ok_button);
   EXPECT_EQ(done.wait_for(2s), std::future_status::ready);
}

TEST_F(WorkerDialogs, UpdaterErrorIsSilentWhenAskedAndShownOtherwise)
{
   // Called on the test thread itself, so the silent path has to return without waiting for the
   // loop.
   EXPECT_EQ(updater_error(view, true), 1);
   test::poll_until(*view, [] { return false; }, 100ms);
   EXPECT_EQ(view->popup_count(), 0u);

   auto result = std::async(std::launch::async, [&] { return updater_error(view, false); });
   ASSERT_TRUE(dialog_open());
   EXPECT_TRUE(still_waiting(result));
   press(ok_button);
   ASSERT_EQ(result.wait_for(2s), std::future_status::ready);
   EXPECT_EQ(result.get(), 1);
}

TEST_F(WorkerDialogs, ASecondWorkerWaitsUntilTheFirstIsAnswered)
{
   auto first = std::async(std::launch::async, [&] { return ask_yes_no(view, "First?"); });
   ASSERT_TRUE(dialog_open());
   auto second = std::async(std::launch::async, [&] { error_dialog(view, "Second."); });
   test::poll_until(*view, [] { return false; }, 200ms);
   // The second request has had 200 ms of polling to show a box of its own.
   EXPECT_EQ(view->popup_count(), 1u) << "two worker dialogs at once";
   press(ok_button);
   ASSERT_EQ(first.wait_for(2s), std::future_status::ready);
   EXPECT_EQ(first.get(), 1);
   ASSERT_TRUE(dialog_open());
   EXPECT_TRUE(still_waiting(second));
   press(ok_button);
   EXPECT_EQ(second.wait_for(2s), std::future_status::ready);
}

TEST_F(WorkerDialogs, MakeAlertReturnsAtOnceAndTheBoxFollows)
{
   // Joined before any poll, so the call must return without the loop's help, and the box appears
   // only once polling starts.
   std::thread([&] { make_alert(view, "No updates available."); }).join();
   EXPECT_EQ(view->popup_count(), 0u);
   ASSERT_TRUE(dialog_open());
   press(ok_button);
   EXPECT_EQ(view->popup_count(), 0u);
}

TEST_F(WorkerDialogs, StatusCodesShowOneDialogAtATime)
{
   // Codes 8 and 65535 neither set the flag nor open a box.
   show_server_msg(view, 8);
   show_server_msg(view, 65535);
   EXPECT_FALSE(server_msg_shown);
   test::poll_until(*view, [] { return false; }, 50ms);
   EXPECT_EQ(view->popup_count(), 0u);

   show_server_msg(view, 3);
   EXPECT_TRUE(server_msg_shown);
   show_server_msg(view, 4);  // dropped while the first is showing
   ASSERT_TRUE(dialog_open());
   test::poll_until(*view, [] { return false; }, 50ms);
   EXPECT_EQ(view->popup_count(), 1u);
   press(ok_button);
   EXPECT_FALSE(server_msg_shown);
   // Code 4 was dropped above only because of the flag; with the flag cleared by OK it opens a
   // dialog.
   show_server_msg(view, 4);
   EXPECT_TRUE(dialog_open());
}

TEST_F(WorkerDialogs, LongMessagesGetATallerTextBox)
{
   auto standard = el::get_theme().message_textbox_size;
   EXPECT_EQ(message_text_size("Error connecting to the server!").y, standard.y);
   std::string long_text(2000, 'x');
   // Spaces at 5, 11, 17 and so on make words of five letters, giving the text places to wrap.
   for (std::size_t i = 5; i < long_text.size(); i += 6)
      long_text[i] = ' ';
   auto size = message_text_size(long_text);
   EXPECT_EQ(size.x, standard.x);
   EXPECT_GT(size.y, standard.y);
}

}  // namespace
