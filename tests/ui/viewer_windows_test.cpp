// The viewer windows: on the test command's X server, their ids, height, the
// map of open windows, updates in place, and many windows opened and closed
// (run under AddressSanitizer, this is the leak check of the windows); on
// off-screen views, the table's contents and the alarm list.
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "../elements/harness.hpp"
#include "element_tree.hpp"
#include "ui/main_window.hpp"
#include "ui/viewer_windows.hpp"
#include "x_session.hpp"

#include <cmath>
#include <set>
#include <unistd.h>

using namespace ui;
using namespace ui_test;
using ui_test::find_all;
namespace el = cycfi::elements;

// Viewer windows on the test command's X server: ids, height, the
// map of open windows, updates in place, and many windows opened and closed
// (run under AddressSanitizer, this is the leak check of the windows).
namespace {

TEST(window_ids, drawn_from_two_values_until_free_and_not_zero)
{
   struct id_case {
      std::vector<int> draws;
      std::vector<int> taken;
      int expected;
   };
   std::vector<id_case> const cases = {
      {{1, 2}, {}, 0x10002},
      {{0x12345, 0x0001}, {}, 0x23450001},               // the bits of a above bit 15 fall away
      {{0x8000, 0}, {}, static_cast<int>(0x80000000u)},  // negative ids are ids too
      {{0, 0, 0, 7}, {}, 7},                             // 0 is drawn again
      {{1, 2, 0, 3}, {0x10002}, 3},                      // a taken id is drawn again
   };
   for (auto const& c : cases) {
      std::size_t next = 0;
      std::unordered_map<int, el::view_ptr> taken;
      for (int t : c.taken)
         taken.emplace(t, nullptr);
      auto draw = [&] { return c.draws.at(next++); };
      EXPECT_EQ(choose_window_id(draw, taken), c.expected);
      EXPECT_EQ(next, c.draws.size());
   }
}

class viewer_windows_on_x : public ::testing::Test {
protected:
   void SetUp() override
   {
      app_ = std::make_unique<el::app>("viewer-windows-test");
      main_window_ =
         std::make_unique<el::window>("viewer-windows-test-main", 15, el::rect{20, 20, 200, 100});
      main_view_ = std::make_shared<el::view>(*main_window_);
      title_ = "viewer-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
   }

   void TearDown() override
   {
      viewer_windows.clear();
      main_view_.reset();
      main_window_.reset();
   }

   template <typename F>
   auto ui(F f)
   {
      return on_ui(*main_view_, std::move(f));
   }

   static el::element_ptr small_table()
   {
      return make_table_content({{"S", {{"A", "1.50 V"}, {"B", "1"}}}});
   }

   std::size_t open_count()
   {
      return ui([] { return viewer_windows.size(); });
   }

   std::unique_ptr<el::app> app_;
   std::unique_ptr<el::window> main_window_;
   el::view_ptr main_view_;
   std::string title_;
};

TEST_F(viewer_windows_on_x, many_windows_open_and_close_and_leave_nothing_behind)
{
   run_loop_with(*app_, [&] {
      x_connection x;
      std::set<int> ids_seen;
      constexpr int rounds = 20, per_round = 10;  // 200 windows in all
      for (int round = 0; round < rounds; ++round) {
         auto ids = ui([&] {
            for (int i = 0; i < per_round; ++i)
               open_table_window(title_, small_table(), true, 14);
            std::vector<int> ids;
            for (auto const& [id, view] : viewer_windows)
               ids.push_back(id);
            return ids;
         });
         sync_host(*main_view_);
         ASSERT_EQ(ids.size(), std::size_t(per_round));
         for (int id : ids) {
            EXPECT_NE(id, 0);
            ids_seen.insert(id);
         }
         std::vector<Window> shown;
         ASSERT_TRUE(wait_until([&] {
            shown = x.windows_named(title_);
            return shown.size() == std::size_t(per_round);
         }));
         if (round == 0) {
            // As tall as the screen less 10 pixels, as wide as the main window.
            auto g = x.window_geometry(shown.front());
            EXPECT_EQ(int(g.height), x.screen_height() - 10);
            EXPECT_EQ(g.width, 660);
         }
         for (Window w : shown)
            x.request_close(w);
         ASSERT_TRUE(wait_until([&] { return open_count() == 0; })) << "round " << round;
         ASSERT_TRUE(wait_until([&] { return x.windows_named(title_).empty(); }));
      }
      // Every window had an id of its own among those open with it; ids may
      // come again once their window has closed.
      EXPECT_GE(ids_seen.size(), std::size_t(per_round));
      // Window objects of closed windows go on the next open: at most the
      // last round's are still held.
      EXPECT_LE(ui([] { return viewer_window_objects(); }), std::size_t(per_round));
   });
}

TEST_F(viewer_windows_on_x, a_message_naming_an_open_window_updates_it_in_place)
{
   run_loop_with(*app_, [&] {
      x_connection x;
      table_message first;
      first.title = title_;
      first.refresh = true;
      first.refresh_command = 14;
      ui([&] {
         show_table(first, small_table());
         return 0;
      });
      ASSERT_TRUE(wait_until([&] { return x.windows_named(title_).size() == 1; }));
      auto [id, view] = ui([] { return *viewer_windows.begin(); });

      // The update names the window: same window, same view, title kept.
      table_message update = first;
      update.title = title_ + "-other";
      update.window_id = id;
      ui([&] {
         show_table(update, small_table());
         return 0;
      });
      EXPECT_EQ(ui([] { return viewer_windows.size(); }), 1u);
      EXPECT_EQ(ui([&] { return viewer_windows.at(id); }), view);
      sync_host(*main_view_);  // a window the update made would show now
      EXPECT_TRUE(x.windows_named(title_ + "-other").empty());

      // Without a refresh command the message cannot name a window: a new
      // window opens beside the first.
      table_message plain = update;
      plain.refresh = false;
      ui([&] {
         show_table(plain, small_table());
         return 0;
      });
      ASSERT_TRUE(wait_until([&] { return x.windows_named(title_ + "-other").size() == 1; }));
      EXPECT_EQ(ui([] { return viewer_windows.size(); }), 2u);

      // Closing the first window erases its entry only; its id then opens a
      // new window of its own.
      x.request_close(x.windows_named(title_).front());
      ASSERT_TRUE(wait_until([&] { return open_count() == 1; }));
      EXPECT_FALSE(ui([&] { return viewer_windows.contains(id); }));
      table_message late = first;
      late.title = title_ + "-late";
      late.window_id = id;
      ui([&] {
         show_table(late, small_table());
         return 0;
      });
      ASSERT_TRUE(wait_until([&] { return x.windows_named(title_ + "-late").size() == 1; }));
      EXPECT_EQ(open_count(), 2u);

      for (auto const& name : {title_ + "-other", title_ + "-late"})
         for (Window w : x.windows_named(name))
            x.request_close(w);
      ASSERT_TRUE(wait_until([&] { return open_count() == 0; }));
   });
}

}  // namespace

// The table's contents on an off-screen view: one group per section, rows
// composed only when they show, also while a long table scrolls,
// and the texts each row shows.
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
      ::elements_test::draw(view);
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
   EXPECT_NO_THROW(::elements_test::draw(view));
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
   ::elements_test::rendering picture(view);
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
      ::elements_test::draw(screen.view);
      EXPECT_LE(composed(screen.lists) - before, per_step) << "at " << y;
   }
   EXPECT_GT(steps, 100);
   EXPECT_EQ(screen.lists[0]->composed_count(), 5000u);  // kept once built
}

}  // namespace

// The alarm list on an off-screen view: three columns 50 pixels apart,
// rows composed only when they show, also while a long list scrolls.
namespace {

std::vector<alarm_row> alarms(std::size_t n)
{
   std::vector<alarm_row> rows;
   for (std::size_t i = 0; i < n; ++i)
      rows.push_back({"Alarm " + std::to_string(i), "2025-05-02 10:05", "2025-05-01 10:00"});
   return rows;
}

// Columns of ink along a rendering's rows [top, bottom).
std::vector<bool> inked_columns(::elements_test::rendering const& picture, int width, int top,
                                int bottom)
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
   ::elements_test::rendering picture(view);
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
      } else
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
   el::view view(main_window::size);
   auto list = make_alarm_list(alarms(5000));
   auto screen = el::share(el::vscroller(el::hold(list)));
   view.content(screen);
   ::elements_test::draw(view);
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
      ::elements_test::draw(view);
      EXPECT_LE(lists[0]->composed_count() - before, per_step) << "at " << y;
   }
   EXPECT_GT(steps, 200);
   EXPECT_EQ(lists[0]->composed_count(), 5000u);
}

}  // namespace
