// The About content: its rows, the maker's notice from the settings, and the
// licence text in a read-only box at least 600 wide that scrolls to its end.
#include "ui/dialogs.hpp"
#include "ui/licence.hpp"
#include "../elements/harness.hpp"
#include "element_tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;
using viewers::test::find_all;
namespace el = cycfi::elements;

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
   el::view view(el::extent{660, 500});
   auto about = about_box();
   view.content(el::margin(20, el::hold(about)));
   ::test::draw(view);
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
   ::test::click(view, {330, 300});
   ::test::type(view, U"typed");
   ::test::key(view, el::key_code::backspace);
   ::test::key(view, el::key_code::_delete);
   EXPECT_EQ(box->get_text(), licence_text());

   // End scrolls to the last line: the view shows the bottom of the text.
   scroller->position({0, 1e9f});
   ::test::draw(view);
   EXPECT_GT(scroller->position().y, 1000.0f);
   auto end = scroller->position().y;
   scroller->scroll_by({0, 500});
   ::test::draw(view);
   EXPECT_EQ(scroller->position().y, end);
}

TEST(about_box, dialog_opens_as_a_popup_on_the_view)
{
   el::view view(el::extent{660, 500});
   view.content(el::box_element());
   show_about_box(view);
   EXPECT_TRUE(::test::poll_until(view, [&] { return view.popup_count() == 1; }));
   EXPECT_NO_THROW(::test::draw(view));
}

}  // namespace
