// Viewer windows on the test command's X server: ids, height, the
// map of open windows, updates in place, and many windows opened and closed
// (run under AddressSanitizer, this is the leak check of the windows).
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "ui/viewer_windows.hpp"
#include "x_session.hpp"

#include <set>
#include <unistd.h>

using namespace ui;
using namespace viewers::test;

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
      {{0x12345, 0x0001}, {}, 0x23450001},  // the bits of a above bit 15 fall away
      {{0x8000, 0}, {}, static_cast<int>(0x80000000u)},  // negative ids are ids too
      {{0, 0, 0, 7}, {}, 7},                 // 0 is drawn again
      {{1, 2, 0, 3}, {0x10002}, 3},          // a taken id is drawn again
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
      main_window_ = std::make_unique<el::window>("viewer-windows-test-main", 15,
                                                  el::rect{20, 20, 200, 100});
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
   auto ui(F f) { return on_ui(*main_view_, std::move(f)); }

   static el::element_ptr small_table()
   {
      return make_table_content({{"S", {{"A", "1.50 V"}, {"B", "1"}}}});
   }

   std::size_t open_count() { return ui([] { return viewer_windows.size(); }); }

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
            EXPECT_EQ(g.width, 660u);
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
      ui([&] { show_table(first, small_table()); return 0; });
      ASSERT_TRUE(wait_until([&] { return x.windows_named(title_).size() == 1; }));
      auto [id, view] = ui([] { return *viewer_windows.begin(); });

      // The update names the window: same window, same view, title kept.
      table_message update = first;
      update.title = title_ + "-other";
      update.window_id = id;
      ui([&] { show_table(update, small_table()); return 0; });
      EXPECT_EQ(ui([] { return viewer_windows.size(); }), 1u);
      EXPECT_EQ(ui([&] { return viewer_windows.at(id); }), view);
      std::this_thread::sleep_for(100ms);
      EXPECT_TRUE(x.windows_named(title_ + "-other").empty());

      // Without a refresh command the message cannot name a window: a new
      // window opens beside the first.
      table_message plain = update;
      plain.refresh = false;
      ui([&] { show_table(plain, small_table()); return 0; });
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
      ui([&] { show_table(late, small_table()); return 0; });
      ASSERT_TRUE(wait_until([&] { return x.windows_named(title_ + "-late").size() == 1; }));
      EXPECT_EQ(open_count(), 2u);

      for (auto const& name : {title_ + "-other", title_ + "-late"})
         for (Window w : x.windows_named(name))
            x.request_close(w);
      ASSERT_TRUE(wait_until([&] { return open_count() == 0; }));
   });
}

}  // namespace
