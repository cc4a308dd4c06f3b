// The alarm list on an off-screen view: three columns 50 pixels apart,
// rows composed only when they show, also while a long list scrolls.
#include "ui/viewer_windows.hpp"
#include "../elements/harness.hpp"
#include "element_tree.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;
using viewers::test::find_all;
namespace el = cycfi::elements;

namespace {

std::vector<alarm_row> alarms(std::size_t n)
{
   std::vector<alarm_row> rows;
   for (std::size_t i = 0; i < n; ++i)
      rows.push_back({"Alarm " + std::to_string(i), "2025-05-02 10:05", "2025-05-01 10:00"});
   return rows;
}

// Columns of ink along a rendering's rows [top, bottom).
std::vector<bool> inked_columns(::test::rendering const& picture, int width, int top, int bottom)
{
   std::vector<bool> inked(width);
   for (int x = 0; x < width; ++x)
      for (int y = top; y < bottom; ++y)
         if ((picture.pixel(x, y) & 0xFFFFFF) != 0)
            inked[x] = true;
   return inked;
}

TEST(alarm_list, start_end_and_message_in_columns_fifty_pixels_apart)
{
   auto row = compose_alarm_row({{"Grid overvoltage", "2025-05-01 10:05", "2025-05-01 10:00"}}, 0);
   auto labels = find_all<el::default_label_styler>(*row);
   ASSERT_EQ(labels.size(), 3u);
   EXPECT_EQ(labels[0]->get_text(), "2025-05-01 10:00");
   EXPECT_EQ(labels[1]->get_text(), "2025-05-01 10:05");
   EXPECT_EQ(labels[2]->get_text(), "Grid overvoltage");
   EXPECT_THROW(compose_alarm_row({}, 0), std::out_of_range);

   el::view view(el::extent{660, 40});
   view.content(row, el::box_element(el::rgba(0, 0, 0, 1)));
   ::test::rendering picture(view);
   auto inked = inked_columns(picture, 660, 0, 40);
   // Runs of ink separated by gaps wider than a space: the three columns.
   std::vector<std::pair<int, int>> runs;
   int gap = 100;
   for (int x = 0; x < 660; ++x) {
      if (inked[x]) {
         if (gap > 30)
            runs.push_back({x, x});
         runs.back().second = x;
         gap = 0;
      }
      else
         ++gap;
   }
   ASSERT_EQ(runs.size(), 3u);
   EXPECT_NEAR(runs[0].first, 20, 3);
   // Ink starts a pixel or two inside a label's box.
   EXPECT_NEAR(runs[1].first - runs[0].second, 50, 6);
   EXPECT_NEAR(runs[2].first - runs[1].second, 50, 6);
}

TEST(alarm_list, five_thousand_alarms_compose_only_what_shows)
{
   el::view view(el::extent{660, 500});
   auto list = make_alarm_list(alarms(5000));
   auto screen = el::share(el::vscroller(el::hold(list)));
   view.content(screen);
   ::test::draw(view);
   auto lists = find_all<el::list>(*list);
   ASSERT_EQ(lists.size(), 1u);
   EXPECT_EQ(lists[0]->size(), 5000u);
   EXPECT_LT(lists[0]->composed_count(), 30u);

   // Scrolling page by page composes at most the rows of the span each step
   // brings into view. (How long the draws take is measured in bench/.)
   auto scrollers = find_all<el::scroller_base>(*screen);
   ASSERT_EQ(scrollers.size(), 1u);
   float const step = 450, height = 500;
   float const content = scrollers[0]->content_size().y;
   ASSERT_GT(content, 5000 * 10.0f);
   std::size_t const per_step = std::size_t(std::ceil((step + height) * 5000 / content)) + 3;
   int steps = 0;
   for (float y = step; y < content; y += step, ++steps) {
      scrollers[0]->position({0, y});
      std::size_t before = lists[0]->composed_count();
      ::test::draw(view);
      EXPECT_LE(lists[0]->composed_count() - before, per_step) << "at " << y;
   }
   EXPECT_GT(steps, 200);
   EXPECT_EQ(lists[0]->composed_count(), 5000u);
}

}  // namespace
