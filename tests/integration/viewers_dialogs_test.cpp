// The server's selection and form dialogs with the real program, simulator
// and simulated dongle: the exact frames their answers put on the wire,
// "Cancel" sending nothing, confirmation, filters, two forms at once, and
// forms whose answers do not fit refused with a message.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

// The theme's default "OK" (the confirmation's), at rest or under the pointer.
// The focus ring of a form's box has the same blue: only a dialog without the
// server's blue "OK" shows this one.
bool default_ok_body(image::rgb p) { return p.r < 40 && p.g > 60 && p.b > 130; }

// Text in the dialogs' font, light grey on the dark panel; the caret (blue)
// and the focus ring are no text.
bool text_ink(image::rgb p) { return p.r > 110 && p.g > 110 && p.b > 110; }

// A modal dialog dims the page: its top-left corner, page background
// (35, 35, 37) otherwise, turns darker.
bool dialog_up(image const& img) { return img.at(3, 3).r < 30; }

class ServerDialogs : public viewers_fixture {
protected:
   // The button found by the test on a dialog of the main window, once
   // shown. The dimmed page's own buttons no longer pass the tests.
   std::optional<spot> wait_button(bool (*test)(image::rgb), std::chrono::milliseconds t = patience)
   {
      // Empty when it never showed: every caller checks.
      std::optional<spot> found;
      static_cast<void>(shows(
         [&](image const& img) {
            if (!dialog_up(img))
               return false;
            found = find_pixels(img, test, 0, 0, img.width(), img.height());
            return found.has_value();
         },
         t));
      return found;
   }

   // Whether a dialog is on the main window now.
   bool showing()
   {
      image img(shot("showing"));
      return dialog_up(img);
   }

   void press(spot s) { click_main(s); }

   static std::optional<spot> server_ok(image const& img)
   {
      return find_pixels(img, blue_body, 0, 0, img.width(), img.height());
   }

   // A form's box lies above its dialog's "OK"; whether it shows any text.
   static bool box_has_text(image const& img, spot ok)
   {
      for (int y = ok.y - 58; y < ok.y - 40; ++y)
         for (int x = ok.x - 255; x < ok.x + 35; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && text_ink(img.at(x, y)))
               return true;
      return false;
   }

   // A form's question waits for its answer: a dialog with the server's
   // "OK" and an empty box.
   static bool question_up(image const& img)
   {
      auto ok = server_ok(img);
      return dialog_up(img) && ok && !box_has_text(img, *ok);
   }

   // A message or confirmation: the theme's "OK" on a dialog, and no server
   // dialog (whose focused box has the same blue) left on screen.
   static bool message_up(image const& img)
   {
      return dialog_up(img) && !server_ok(img) &&
             find_pixels(img, default_ok_body, 0, 0, img.width(), img.height());
   }

   // What the main window shows, in these tests' words, for a failed wait.
   std::string on_screen()
   {
      image img(shot("on-screen"));
      if (!dialog_up(img))
         return "no dialog on the main window";
      if (auto ok = server_ok(img))
         return std::string("a server dialog, its box ") +
                (box_has_text(img, *ok) ? "with text" : "empty") +
                (find_pixels(img, default_ok_body, 0, 0, img.width(), img.height())
                    ? ", and the blue of a focus ring or of the theme's \"OK\""
                    : "");
      if (find_pixels(img, default_ok_body, 0, 0, img.width(), img.height()))
         return "a message with the theme's \"OK\"";
      return "a dialog without any \"OK\" the tests know";
   }

   // Waits until the main window's picture passes the check.
   template <typename Check>
   void await(std::string const& what, Check check)
   {
      int n = 0;
      wait_for_state(
         what, [&] { return check(shot("await" + std::to_string(n++))); },
         [&] { return on_screen(); }, patience, 50ms);
   }

   // What an answer brings: the form's next question (or an earlier form's
   // question under it), a message, or no dialog at all.
   enum class then { question, message, nothing };

   // Answers the question on screen with text and "OK" (or Enter), then
   // waits until the form's dialog has made way for what comes next.
   void answer(std::string const& text, then next, bool with_enter = false)
   {
      auto ok = wait_button(blue_body);
      ASSERT_TRUE(ok);
      // The box lies above the buttons; clicking it gives it the keys.
      press({ok->x - 150, ok->y - 50});
      if (!text.empty()) {
         screen_->type(text);
         // Shown before "OK" goes: the next question's empty box is then
         // told apart from this one.
         await("the typed answer in the form's box",
               [&](image const& img) { return box_has_text(img, *ok); });
      }
      if (with_enter)
         screen_->key("Return");
      else
         press(*ok);
      switch (next) {
      case then::question: await("the form's next question", question_up); break;
      case then::message: await("a message in place of the form", message_up); break;
      case then::nothing:
         await("the form's dialog gone", [](image const& img) { return !dialog_up(img); });
         break;
      }
   }

   void form(std::string const& json) { send(8, json); }

   std::string wait_frame(std::size_t from)
   {
      auto sent = sim_->wait_requests(from, 1);
      return sent.empty() ? "" : sent.front();
   }

   // The dialog goes away once answered.
   bool dialog_gone()
   {
      return eventually([&] { return !showing(); });
   }
};

std::string const choose = "\x07"
                           R"({"d":"Choose","a":[{"i":3,"d":"Low"},{"i":5,"d":"High"}]})";

TEST_F(ServerDialogs, selection_ok_sends_the_first_options_id)
{
   auto from = start_with_page();
   send(5, choose);
   auto ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press(*ok);
   EXPECT_EQ(wait_frame(from), frame20("0107000103"));
   EXPECT_TRUE(dialog_gone());
}

TEST_F(ServerDialogs, selection_sends_the_picked_option_and_cancel_nothing)
{
   auto from = start_with_page();
   send(5, choose);
   auto ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   // The menu sits on the dialog's left above the buttons; its list opens
   // below it, one label per 20 pixels.
   image img(shot("menu"));
   auto menu = find_colour(img, default_button_body, 0, ok->y - 90, ok->x - 120, ok->y - 25, 6);
   ASSERT_TRUE(menu);
   // Below the menu the dialog is empty but for the open list's labels.
   auto list_open = [menu = *menu](image const& img) {
      for (int y = menu.y + 18; y < menu.y + 58; ++y)
         for (int x = menu.x - 30; x < menu.x + 40; ++x)
            if (text_ink(img.at(x, y)))
               return true;
      return false;
   };
   press(*menu);
   await("the menu's list open", list_open);
   press({menu->x, menu->y + 48});
   await("the menu's list closed", [&](image const& img) { return !list_open(img); });
   press(*ok);
   EXPECT_EQ(wait_frame(from), frame20("0107000105"));

   // "Cancel" closes the next one without a word to the server.
   from = sim_->event_count();
   send(5, choose);
   ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press({ok->x - 100, ok->y});
   EXPECT_TRUE(dialog_gone());
   EXPECT_TRUE(nothing_sent_since(from));
}

TEST_F(ServerDialogs, selection_with_a_warning_asks_first)
{
   auto from = start_with_page();
   std::string const warned = "\x21"
                              R"({"d":"Limit","w":"Really change it?","a":[{"i":300,"d":"Max"}]})";
   send(5, warned);
   auto ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press(*ok);
   // The confirmation, with the theme's own "OK"; nothing sent yet.
   await("the confirmation in place of the selection", message_up);
   auto confirm = wait_button(default_ok_body);
   ASSERT_TRUE(confirm);
   EXPECT_TRUE(requests(from).empty());
   press(*confirm);
   EXPECT_EQ(wait_frame(from), frame20("012100012c"));  // 300 & 0xFF

   // "Cancel" on the confirmation sends nothing.
   from = sim_->event_count();
   send(5, warned);
   ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press(*ok);
   await("the confirmation in place of the selection", message_up);
   confirm = wait_button(default_ok_body);
   ASSERT_TRUE(confirm);
   press({confirm->x - 100, confirm->y});
   EXPECT_TRUE(dialog_gone());
   EXPECT_TRUE(nothing_sent_since(from));
}

TEST_F(ServerDialogs, form_answers_in_the_documented_layout)
{
   auto from = start_with_page();
   form(R"({"c":33,"q":[{"q":"Energy","n":true},{"q":"Name","n":false}]})");
   answer("12.5", then::question);
   answer("ab", then::nothing);
   EXPECT_EQ(wait_frame(from), "01210007e2040000026162000000000000000000");
   EXPECT_TRUE(dialog_gone());
}

TEST_F(ServerDialogs, form_number_answers_read_as_the_server_expects)
{
   start_with_page();
   struct number_case {
      std::string typed;
      std::string payload;  // N, little-endian
   };
   std::vector<number_case> const cases = {
      {"0.29", "1c000000"},   // 28: 0.29 x 100 is just below 29
      {"1.15", "72000000"},   // 114
      {"1,5", "64000000"},    // reading stops at the comma: 100
      {".5", "32000000"},     // 50
      {"5.", "f4010000"},     // 500
      {"", "00000000"},       // empty: 0
      {"12a3", "0c300000"},   // the letter is refused as it is typed: 123
      {"1.2.3", "78000000"},  // read as 1.2: 120
   };
   for (auto const& c : cases) {
      auto from = sim_->event_count();
      form(R"({"c":5,"q":[{"q":"Number","n":true}]})");
      answer(c.typed, then::nothing, true);
      EXPECT_EQ(wait_frame(from), frame20("01050004" + c.payload)) << c.typed;
      EXPECT_TRUE(dialog_gone());
   }
}

TEST_F(ServerDialogs, form_cancel_on_any_question_sends_nothing)
{
   auto from = start_with_page();
   form(R"({"c":5,"q":[{"q":"One","n":true},{"q":"Two","n":false},{"q":"Three","n":true}]})");
   answer("1", then::question);
   auto ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press({ok->x - 100, ok->y});  // "Cancel" on the second question
   EXPECT_TRUE(dialog_gone());
   EXPECT_TRUE(nothing_sent_since(from));
}

TEST_F(ServerDialogs, two_forms_at_once_answer_independently)
{
   auto from = start_with_page();
   form(R"({"c":49,"q":[{"q":"A one","n":true},{"q":"A two","n":true}]})");
   answer("1", then::question);
   // The second form arrives while the first waits on its second question;
   // its dialog comes on top, over the first one's: its question is the one
   // that shows.
   form(R"({"c":50,"q":[{"q":"B text","n":false}]})");
   await("the second form's question on top", [](image const& img) {
      auto ok = server_ok(img);
      return ok && shows_text(img, {ok->x - 265, ok->y - 182, ok->x + 40, ok->y - 162}, "B text");
   });
   answer("bee", then::question);
   EXPECT_EQ(wait_frame(from), frame20("0132000403626565"));
   // The first form's question is still there, with its own box.
   from = sim_->event_count();
   answer("2", then::nothing);
   EXPECT_EQ(wait_frame(from), frame20("0131000864000000c8000000"));
   EXPECT_TRUE(dialog_gone());
}

TEST_F(ServerDialogs, form_with_a_number_too_large_is_refused_with_a_message)
{
   auto from = start_with_page();
   form(R"({"c":5,"q":[{"q":"Huge","n":true}]})");
   answer("42949672.96", then::message);
   // A one-button message explains; nothing goes to the server.
   auto message_ok = wait_button(default_ok_body);
   EXPECT_TRUE(message_ok);
   EXPECT_TRUE(nothing_sent_since(from));
   if (message_ok)
      press(*message_ok);
   EXPECT_TRUE(dialog_gone());
   from = sim_->event_count();

   // The largest number that fits goes through.
   form(R"({"c":5,"q":[{"q":"Largest","n":true}]})");
   answer("42949672.95", then::nothing);
   EXPECT_EQ(wait_frame(from), frame20("01050004ffffffff"));
}

TEST_F(ServerDialogs, form_text_answers_are_cut_at_255_bytes)
{
   auto from = start_with_page();
   form(R"({"c":6,"q":[{"q":"Text","n":false}]})");
   auto ok = wait_button(blue_body);
   ASSERT_TRUE(ok);
   press({ok->x - 150, ok->y - 50});
   screen_->xdotool({"type", "--delay", "1", std::string(260, 'x')});
   press(*ok);
   auto frame = wait_frame(from);
   // 0x01 0x06, length 256, then the length byte 255 and 255 bytes of 'x'.
   ASSERT_GE(frame.size(), 8u + 2 * 256);
   EXPECT_EQ(frame.substr(0, 10), "01060100ff");
   EXPECT_EQ(frame.substr(10, 2 * 255), to_hex(std::string(255, 'x')));
}

}  // namespace
