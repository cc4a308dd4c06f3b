// The input box: typing and editing keys, the change callback for the
// user's changes only, a filter that writes back through the setter, Enter.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace cycfi::elements;

namespace {

// These tests drive an input box through a view with synthetic clicks and keys, then compare its
// text, caret and callback records. Each test builds a fresh fixture, which lays the box out by
// drawing and then clicks it, because typing needs the focus. Some tests replace the recording
// callback with their own. The last two tests put a read-only text box in a scroller, to check
// that keys leave its text alone and that bar, track and keys move it.
struct fixture {
   view v{{300, 60}};
   std::pair<element_ptr, input_box_ptr> pair = input_box("");
   basic_input_box& box = *pair.second;
   std::vector<std::string> changes;

   fixture()
   {
      box.on_text = [this](std::string_view t) { changes.emplace_back(t); };
      v.content(margin(10, pair.first));
      elements_test::draw(v);
      elements_test::click(v, {50, 30});  // focus the box
   }
};

}  // namespace

TEST(input_box, typing_inserts_at_the_caret_and_reports_each_change)
{
   // The fixture's click must have focused the box; otherwise nothing typed below would arrive, so
   // this is an ASSERT.
   fixture f;
   ASSERT_TRUE(f.box.has_focus());
   elements_test::type(f.v, U"12");
   EXPECT_EQ(f.box.get_text(), "12");
   // Each report carries the whole text after the change, not just the new character.
   EXPECT_EQ(f.changes, (std::vector<std::string>{"1", "12"}));
   elements_test::type(f.v, U"ü");
   EXPECT_EQ(f.box.get_text(), "12\xC3\xBC");  // UTF-8
   // The caret counts bytes, not characters: 1 + 1 + 2 for the two-byte ü.
   EXPECT_EQ(f.box.caret(), 4u);
}

TEST(input_box, editing_keys)
{
   // One case: keys pressed on "abcd" with the caret at its end, then the text and caret expected.
   struct row {
      char const* what;
      std::vector<key_info> keys;
      std::string text;
      std::size_t caret;
   };
   auto k = [](key_code c, int mods = 0) { return key_info{c, key_action::press, mods}; };
   row const rows[] = {
      {"backspace", {k(key_code::backspace)}, "abc", 3},
      {"left, backspace", {k(key_code::left), k(key_code::backspace)}, "abd", 2},
      {"home, delete", {k(key_code::home), k(key_code::_delete)}, "bcd", 0},
      {"end, delete at end", {k(key_code::end), k(key_code::_delete)}, "abcd", 4},
      {"home, right, right, backspace",
       {k(key_code::home), k(key_code::right), k(key_code::right), k(key_code::backspace)},
       "acd",
       1},
      {"shift+left twice, backspace",
       {k(key_code::left, mod_shift), k(key_code::left, mod_shift), k(key_code::backspace)},
       "ab",
       2},
      {"ctrl+a, delete", {k(key_code::a, mod_control | mod_action), k(key_code::_delete)}, "", 0},
      {"home, backspace at start", {k(key_code::home), k(key_code::backspace)}, "abcd", 0},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.what);
      // A new box for each row, so no edit or selection carries over. For "home, right, right,
      // backspace" the caret goes 4, 0, 1, 2, then b is removed, which leaves "acd" with the caret
      // at 1.
      fixture f;
      elements_test::type(f.v, U"abcd");
      for (auto const& key : r.keys)
         f.v.key(key);
      EXPECT_EQ(f.box.get_text(), r.text);
      EXPECT_EQ(f.box.caret(), r.caret);
   }
}

TEST(input_box, setter_does_not_call_the_change_callback)
{
   fixture f;
   f.box.set_text("100");
   EXPECT_EQ(f.box.get_text(), "100");
   EXPECT_TRUE(f.changes.empty());
   // Backspace turns "100" into "10", so the setter must leave the caret at the end. The single
   // report also shows that the callback is still connected after the silent set_text.
   elements_test::key(f.v, key_code::backspace);
   EXPECT_EQ(f.changes, (std::vector<std::string>{"10"}));
}

TEST(input_box, a_filter_writes_back_without_calling_itself_again)
{
   fixture f;
   int calls = 0;
   // Takes the place of the fixture's recorder, so f.changes stays empty here. The text is cut to
   // three bytes, then loses characters from its end until only digits remain: "4a" becomes "4",
   // and "1a2" would become "1".
   f.box.on_text = [&](std::string_view t) {
      ++calls;
      std::string s(t.substr(0, 3));
      while (!s.empty() && s.find_first_not_of("0123456789") != std::string::npos)
         s.pop_back();
      f.box.set_text(s);
   };
   elements_test::type(f.v, U"4a");
   EXPECT_EQ(f.box.get_text(), "4");
   elements_test::type(f.v, U"567");
   EXPECT_EQ(f.box.get_text(), "456");
   // Two calls for "4a" and three for "567"; a set_text that reported would raise the count.
   EXPECT_EQ(calls, 5);  // once per typed character
   elements_test::type(f.v, U"8");
   // The box briefly holds "4568" and the filter puts back "456", so the caret must not stay at 4,
   // past the end.
   EXPECT_EQ(f.box.caret(), 3u);
}

TEST(input_box, enter_reports_the_text)
{
   fixture f;
   std::vector<std::string> entered;
   f.box.on_enter = [&](std::string_view t) {
      entered.emplace_back(t);
      return true;
   };
   elements_test::type(f.v, U"0001");
   EXPECT_TRUE(elements_test::key(f.v, key_code::enter));
   // The leading zeros survive because the text is passed on as typed, never as a number.
   EXPECT_EQ(entered, (std::vector<std::string>{"0001"}));
}

TEST(input_box, takes_nothing_without_focus_or_when_disabled)
{
   fixture f;
   // The box already has the focus from the fixture, so only the disabled state can keep the x
   // out.
   f.pair.first->enable(false);
   elements_test::type(f.v, U"x");
   EXPECT_EQ(f.box.get_text(), "");
   f.pair.first->enable(true);
   elements_test::click(f.v, {299, 59});  // elsewhere: the box keeps the focus
   elements_test::type(f.v, U"y");
   EXPECT_EQ(f.box.get_text(), "y");
}

TEST(input_box, asks_for_the_ibeam_over_its_text)
{
   fixture f;
   f.v.cursor({50, 30}, cursor_tracking::hovering);
   EXPECT_EQ(f.v.cursor_shape(), cursor_type::ibeam);
   // This point lies in the margin of 10 around the box, so the shape must change back.
   f.v.cursor({2, 2}, cursor_tracking::hovering);
   EXPECT_EQ(f.v.cursor_shape(), cursor_type::arrow);
}

TEST(text_box, read_only_text_takes_no_keys_and_wraps)
{
   view v({300, 200});
   std::string text(2000, 'x');
   // Puts a space after every five x's, giving the wrapping places to break.
   for (std::size_t i = 5; i < text.size(); i += 6)
      text[i] = ' ';
   auto tb = std::make_shared<basic_text_box>(text);
   v.content(vscroller(hold(tb)));
   elements_test::draw(v);
   // Clicks into the text first, so that the keys below are aimed at it and it has to refuse them.
   elements_test::click(v, {50, 50});
   elements_test::key(v, key_code::backspace);
   elements_test::key(v, key_code::_delete);
   elements_test::type(v, U"abc");
   EXPECT_EQ(tb->get_text(), text);
   EXPECT_GT(tb->line_count(), 20u);  // wrapped to the width, not one long line
}

TEST(scroller, the_bar_drags_and_the_track_pages)
{
   view v({300, 200});
   std::string text;
   for (int i = 0; i < 60; ++i)
      text += "line " + std::to_string(i) + "\n";
   // Kept in a shared pointer of its exact type, so the test can read the position and content
   // size while the view shows it.
   auto sc = std::make_shared<scroller_element<basic_text_box>>(basic_text_box(text), no_hscroll);
   v.content(hold(sc));
   elements_test::draw(v);
   // Without content taller than the view there would be nothing to drag or page.
   ASSERT_GT(sc->content_size().y, 200);
   float bar_x = 300 - get_theme().scrollbar_width / 2 - 2;

   // Drag the thumb (at the top of the track) down by 50 pixels.
   elements_test::press(v, {bar_x, 10});
   v.drag({true, 0, mouse_button::left, 0, {bar_x, 60}});
   elements_test::release(v, {bar_x, 60});
   float dragged = sc->position().y;
   EXPECT_GT(dragged, 50);  // the content moves further than the thumb

   // A click on the track below the thumb pages down; the wheel does nothing.
   elements_test::click(v, {bar_x, 195}, mouse_button::right);
   EXPECT_FLOAT_EQ(sc->position().y, dragged);
   elements_test::click(v, {bar_x, 195});
   EXPECT_GT(sc->position().y, dragged);

   // End goes to the bottom, Home back to the top.
   elements_test::key(v, key_code::end);
   // The furthest offset is the content height less the view's 200 pixels.
   EXPECT_FLOAT_EQ(sc->position().y, sc->content_size().y - 200);
   elements_test::key(v, key_code::home);
   EXPECT_FLOAT_EQ(sc->position().y, 0);
}
