// The alarm list on an off-screen view: three columns 50 pixels apart,
// rows composed only when they show, a long list that scrolls quickly.
#include "ui/alarm_viewer.hpp"
#include "../elements/harness.hpp"
#include "element_tree.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace viewers;
using viewers::test::find_all;
namespace el = cycfi::elements;

namespace {

using clock_type = std::chrono::steady_clock;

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

// The average time of a draw of a view showing a short list.
double short_list_draw_ms(std::size_t rows)
{
   el::view view(el::extent{660, 500});
   view.content(el::vscroller(el::hold(make_alarm_list(alarms(rows)))));
   ::test::draw(view);
   auto start = clock_type::now();
   for (int i = 0; i < 20; ++i)
      ::test::draw(view);
   return std::chrono::duration<double, std::milli>(clock_type::now() - start).count() / 20;
}

TEST(alarm_list, five_thousand_alarms_compose_only_what_shows)
{
   double short_list_ms = short_list_draw_ms(30);
   el::view view(el::extent{660, 500});
   auto list = make_alarm_list(alarms(5000));
   auto screen = el::share(el::vscroller(el::hold(list)));
   view.content(screen);
   ::test::draw(view);
   auto lists = find_all<el::list>(*list);
   ASSERT_EQ(lists.size(), 1u);
   EXPECT_EQ(lists[0]->size(), 5000u);
   EXPECT_LT(lists[0]->composed_count(), 30u);

   auto scrollers = find_all<el::scroller_base>(*screen);
   ASSERT_EQ(scrollers.size(), 1u);
   double worst_ms = 0, total_ms = 0;
   int steps = 0;
   for (float y = 0; y < scrollers[0]->content_size().y; y += 450, ++steps) {
      scrollers[0]->position({0, y});
      auto start = clock_type::now();
      ::test::draw(view);
      double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
      worst_ms = std::max(worst_ms, ms);
      total_ms += ms;
   }
   std::printf("5000-alarm list: %d page steps, %.2f ms a draw on average, %.2f ms at worst; "
               "30 alarms: %.2f ms a draw\n",
               steps, total_ms / steps, worst_ms, short_list_ms);
   EXPECT_GT(steps, 200);
   // A list that built or measured every row would take seconds a draw; a
   // lazy one costs what a short list costs (the bound leaves room for
   // sanitizer builds and a busy machine).
   EXPECT_LT(total_ms / steps, 100.0);
   EXPECT_LT(total_ms / steps, 4 * short_list_ms + 5.0);
}

TEST(alarm_list, no_alarms_draws_an_empty_list)
{
   el::view view(el::extent{660, 500});
   auto list = make_alarm_list({});
   view.content(el::vscroller(el::hold(list)));
   EXPECT_NO_THROW(::test::draw(view));
   EXPECT_EQ(find_all<el::list>(*list).front()->composed_count(), 0u);
}

}  // namespace
