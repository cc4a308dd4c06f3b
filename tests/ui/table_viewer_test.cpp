// The table's contents on an off-screen view: one group per section, rows
// composed only when they show, also while a long table scrolls,
// and the texts each row shows.
#include "ui/viewer_windows.hpp"
#include "../elements/harness.hpp"
#include "element_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;
using viewers::test::find_all;
namespace el = cycfi::elements;

namespace {

std::vector<table_section_rows> sections_of(std::vector<std::size_t> const& row_counts)
{
   std::vector<table_section_rows> sections;
   for (std::size_t s = 0; s < row_counts.size(); ++s) {
      table_section_rows section{"Section " + std::to_string(s), {}};
      for (std::size_t i = 0; i < row_counts[s]; ++i)
         section.rows.push_back({"Row " + std::to_string(i), std::to_string(i) + ".50 V"});
      sections.push_back(std::move(section));
   }
   return sections;
}

std::size_t composed(std::vector<el::list*> const& lists)
{
   std::size_t n = 0;
   for (auto* l : lists)
      n += l->composed_count();
   return n;
}

// The table screen of a viewer window, off-screen at the window's size.
struct table_screen {
   el::view view{el::extent{660, 1014}};
   el::element_ptr content;
   el::element_ptr screen;
   std::vector<el::list*> lists;
   el::scroller_base* scroller = nullptr;

   explicit table_screen(std::vector<table_section_rows> const& sections)
    : content(make_table_content(sections)),
      screen(make_table_screen(content, make_refresh_button(14, 258)))
   {
      view.content(screen);
      lists = find_all<el::list>(*content);
      auto scrollers = find_all<el::scroller_base>(*screen);
      if (!scrollers.empty())
         scroller = scrollers.front();
      ::test::draw(view);
   }
};

TEST(table_content, one_group_per_section_in_order_empty_sections_included)
{
   auto content = make_table_content(sections_of({2, 0, 3}));
   auto lists = find_all<el::list>(*content);
   ASSERT_EQ(lists.size(), 3u);
   EXPECT_EQ(lists[0]->size(), 2u);
   EXPECT_EQ(lists[1]->size(), 0u);
   EXPECT_EQ(lists[2]->size(), 3u);
   auto headings = find_all<el::default_heading>(*content);
   ASSERT_EQ(headings.size(), 3u);
   EXPECT_EQ(headings[1]->get_text(), "Section 1");

   // A section without rows draws as its heading alone.
   el::view view(el::extent{660, 600});
   set_table_screen(view, content, nullptr);
   EXPECT_NO_THROW(::test::draw(view));
}

TEST(table_content, rows_show_name_left_and_value_right)
{
   auto row = compose_table_row({{"Voltage", "230.00 V"}}, 0);
   auto labels = find_all<el::default_label_styler>(*row);
   ASSERT_EQ(labels.size(), 2u);
   EXPECT_EQ(labels[0]->get_text(), "Voltage");
   EXPECT_EQ(labels[1]->get_text(), "230.00 V");
   EXPECT_THROW(compose_table_row({{"a", "b"}}, 1), std::out_of_range);

   // Drawn window-wide, the name's ink starts at the left margin and the
   // value's ends at the right one, with a gap between them.
   el::view view(el::extent{660, 40});
   view.content(compose_table_row({{"Voltage", "230.00 V"}}, 0),
                el::box_element(el::rgba(0, 0, 0, 1)));
   ::test::rendering picture(view);
   std::vector<bool> inked(660);
   for (int x = 0; x < 660; ++x)
      for (int y = 0; y < 40; ++y)
         if ((picture.pixel(x, y) & 0xFFFFFF) != 0)
            inked[x] = true;
   int first = 0, last = 659;
   while (first < 660 && !inked[first])
      ++first;
   while (last > 0 && !inked[last])
      --last;
   EXPECT_NEAR(first, 20, 3);
   EXPECT_NEAR(last, 639, 3);
   int gap = 0, longest_gap = 0;
   for (int x = first; x <= last; ++x) {
      gap = inked[x] ? 0 : gap + 1;
      longest_gap = std::max(longest_gap, gap);
   }
   EXPECT_GT(longest_gap, 300);
}

TEST(table_content, five_thousand_rows_compose_only_what_shows)
{
   table_screen screen(sections_of({5000, 3}));
   auto shown = composed(screen.lists);
   // About 1014 / 24 rows fit; row 0 is composed once more to measure.
   EXPECT_LT(shown, 60u);
   EXPECT_GT(shown, 10u);

   // Scrolling page by page to the end composes the rows on the way only
   // as they show: each step at most the rows of the span it brings into
   // view. (How long the draws take is measured in bench/.)
   auto* scroller = screen.scroller;
   ASSERT_NE(scroller, nullptr);
   float const step = 900, height = 1014;
   float const content = scroller->content_size().y;
   ASSERT_GT(content, 5000 * 10.0f);
   std::size_t const per_step = std::size_t(std::ceil((step + height) * 5003 / content)) + 3;
   int steps = 0;
   for (float y = step; y < content; y += step, ++steps) {
      scroller->position({0, y});
      std::size_t before = composed(screen.lists);
      ::test::draw(screen.view);
      EXPECT_LE(composed(screen.lists) - before, per_step) << "at " << y;
   }
   EXPECT_GT(steps, 100);
   EXPECT_EQ(screen.lists[0]->composed_count(), 5000u);  // kept once built
}

}  // namespace
