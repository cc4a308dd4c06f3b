// The dialogs: the ones worker threads ask for, and the About box.
#include "core/shared_flags.hpp"
#include "element_tree.hpp"
#include "tests/elements/harness.hpp"
#include "ui/dialogs.hpp"
#include "ui/licence.hpp"
#include "ui/main_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

using namespace ui;
using namespace std::chrono_literals;
using ui_test::find_all;
namespace el = cycfi::elements;

// The dialogs that worker threads ask for, on an off-screen view of the main
// window's size whose loop the test runs as the UI thread.
namespace {

// Where the buttons of a message dialog of the usual size are.
el::point const ok_button = {470, 320};
el::point const cancel_button = {370, 320};

class WorkerDialogs : public ::testing::Test {
protected:
   el::view_ptr view = std::make_shared<el::view>(main_window::size);

   bool dialog_open(std::size_t count = 1)
   {
      return elements_test::poll_until(*view, [&] { return view->popup_count() == count; });
   }

   void press(el::point p)
   {
      elements_test::draw(*view);  // lays the dialog out
      elements_test::click(*view, p);
      view->poll();
   }

   // Runs the loop for a while and tells whether the worker is still waiting.
   template <typename T>
   bool still_waiting(std::future<T>& f)
   {
      elements_test::poll_through_quiet_period(*view, 150ms);
      return f.wait_for(0ms) == std::future_status::timeout;
   }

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
      ASSERT_EQ(answer.wait_for(test_support::patience), std::future_status::ready);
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
   EXPECT_EQ(done.wait_for(test_support::patience), std::future_status::ready);
}

TEST_F(WorkerDialogs, UpdaterErrorIsSilentWhenAskedAndShownOtherwise)
{
   EXPECT_EQ(updater_error(view, true), 1);
   elements_test::poll_through_quiet_period(*view, 100ms);
   EXPECT_EQ(view->popup_count(), 0u);

   auto result = std::async(std::launch::async, [&] { return updater_error(view, false); });
   ASSERT_TRUE(dialog_open());
   EXPECT_TRUE(still_waiting(result));
   press(ok_button);
   ASSERT_EQ(result.wait_for(test_support::patience), std::future_status::ready);
   EXPECT_EQ(result.get(), 1);
}

TEST_F(WorkerDialogs, ASecondWorkerWaitsUntilTheFirstIsAnswered)
{
   auto first = std::async(std::launch::async, [&] { return ask_yes_no(view, "First?"); });
   ASSERT_TRUE(dialog_open());
   auto second = std::async(std::launch::async, [&] { error_dialog(view, "Second."); });
   elements_test::poll_through_quiet_period(*view, 200ms);
   EXPECT_EQ(view->popup_count(), 1u) << "two worker dialogs at once";
   press(ok_button);
   ASSERT_EQ(first.wait_for(test_support::patience), std::future_status::ready);
   EXPECT_EQ(first.get(), 1);
   ASSERT_TRUE(dialog_open());
   EXPECT_TRUE(still_waiting(second));
   press(ok_button);
   EXPECT_EQ(second.wait_for(test_support::patience), std::future_status::ready);
}

TEST_F(WorkerDialogs, MakeAlertReturnsAtOnceAndTheBoxFollows)
{
   std::thread([&] { make_alert(view, "No updates available."); }).join();
   EXPECT_EQ(view->popup_count(), 0u);
   ASSERT_TRUE(dialog_open());
   press(ok_button);
   EXPECT_EQ(view->popup_count(), 0u);
}

TEST_F(WorkerDialogs, StatusCodesShowOneDialogAtATime)
{
   show_server_msg(view, 8);
   show_server_msg(view, 65535);
   EXPECT_FALSE(server_msg_shown);
   elements_test::poll_through_quiet_period(*view, 50ms);
   EXPECT_EQ(view->popup_count(), 0u);

   show_server_msg(view, 3);
   EXPECT_TRUE(server_msg_shown);
   show_server_msg(view, 4);  // dropped while the first is showing
   ASSERT_TRUE(dialog_open());
   elements_test::poll_through_quiet_period(*view, 50ms);
   EXPECT_EQ(view->popup_count(), 1u);
   press(ok_button);
   EXPECT_FALSE(server_msg_shown);
   show_server_msg(view, 4);
   EXPECT_TRUE(dialog_open());
}

TEST_F(WorkerDialogs, LongMessagesGetATallerTextBox)
{
   auto standard = el::get_theme().message_textbox_size;
   EXPECT_EQ(message_text_size("Error connecting to the server!").y, standard.y);
   std::string long_text(2000, 'x');
   for (std::size_t i = 5; i < long_text.size(); i += 6)
      long_text[i] = ' ';
   auto size = message_text_size(long_text);
   EXPECT_EQ(size.x, standard.x);
   EXPECT_GT(size.y, standard.y);
}

}  // namespace

// The About content: its rows, the maker's notice from the settings, and the
// licence text in a read-only box at least 600 wide that scrolls to its end.
namespace {

TEST(about_box, heading_notice_and_licences)
{
   ::setenv("ZWL_COPYRIGHT", "Copyright (c) 2025 Test Maker", 1);
   auto about = about_box();
   auto headings = find_all<el::default_heading>(*about);
   ASSERT_EQ(headings.size(), 1u);
   EXPECT_EQ(headings[0]->get_text(), "About Zovik-Watt-Lane");
   auto labels = find_all<el::default_label_styler>(*about);
   ASSERT_EQ(labels.size(), 2u);
   EXPECT_EQ(labels[0]->get_text(), "Copyright (c) 2025 Test Maker");
   EXPECT_EQ(labels[1]->get_text(), "Zovik-Watt-Lane uses the following open-source libraries:");
   auto boxes = find_all<el::basic_text_box>(*about);
   ASSERT_EQ(boxes.size(), 1u);
   EXPECT_EQ(boxes[0]->get_text(), licence_text());
   // Each call builds a new content with a text of its own.
   EXPECT_NE(find_all<el::basic_text_box>(*about_box()).front(), boxes[0]);
}

TEST(about_box, licence_box_is_read_only_wraps_and_scrolls_to_its_end)
{
   el::view view(main_window::size);
   auto about = about_box();
   view.content(el::margin(20, el::hold(about)));
   ::elements_test::draw(view);
   auto* box = find_all<el::basic_text_box>(*about).front();
   auto* scroller = find_all<el::scroller_base>(*about).front();

   // At least 600 wide, and wrapped to that width: every line of the text
   // longer than 150 characters (which no 600 pixels of a 14-pixel font
   // hold) adds lines of its own.
   EXPECT_GE(scroller->content_size().x, 600.0f);
   std::size_t lines = 0, wrapped_at_least = 0;
   for (std::size_t start = 0; start < licence_text().size();) {
      auto end = licence_text().find('\n', start);
      if (end == std::string::npos)
         end = licence_text().size();
      ++lines;
      wrapped_at_least += (end - start) / 150;
      start = end + 1;
   }
   ASSERT_GT(wrapped_at_least, 20u);
   EXPECT_GE(box->line_count(), lines + wrapped_at_least);

   // Typing and editing keys change nothing.
   ::elements_test::click(view, {330, 300});
   ::elements_test::type(view, U"typed");
   ::elements_test::key(view, el::key_code::backspace);
   ::elements_test::key(view, el::key_code::_delete);
   EXPECT_EQ(box->get_text(), licence_text());

   // End scrolls to the last line: the view shows the bottom of the text.
   scroller->position({0, 1e9f});
   ::elements_test::draw(view);
   EXPECT_GT(scroller->position().y, 1000.0f);
   auto end = scroller->position().y;
   scroller->scroll_by({0, 500});
   ::elements_test::draw(view);
   EXPECT_EQ(scroller->position().y, end);
}

TEST(about_box, dialog_opens_as_a_popup_on_the_view)
{
   el::view view(main_window::size);
   view.content(el::box_element());
   show_about_box(view);
   EXPECT_TRUE(::elements_test::poll_until(view, [&] { return view.popup_count() == 1; }));
   EXPECT_NO_THROW(::elements_test::draw(view));
}

}  // namespace
