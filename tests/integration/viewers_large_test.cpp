// The largest tables and alarm lists a message can carry (its length is 16
// bits, so about 3,000 short rows), open at once in the real program and
// scrolled with the keyboard: each step shows within a fraction of a second.
#include "viewers_app.hpp"

#include <cstdio>

using namespace viewers_test;

namespace {

using clock_type = std::chrono::steady_clock;

class LargeViewers : public viewers_fixture {
protected:
   std::vector<std::uint32_t> pixels(std::string const& id, std::string const& name)
   {
      image img(shot_of(id, name));
      std::vector<std::uint32_t> out;
      for (int y = 0; y < std::min(img.height(), 480); y += 3)
         for (int x = 20; x < 640; x += 3) {
            auto p = img.at(x, y);
            out.push_back(std::uint32_t(p.r) << 16 | p.g << 8 | p.b);
         }
      return out;
   }

   // Presses a key in the window and returns how long until it shows a
   // change (milliseconds), or -1.
   double step(std::string const& id, std::string const& key)
   {
      auto before = pixels(id, "before");
      auto start = clock_type::now();
      screen_->key(key);
      bool changed = eventually([&] { return pixels(id, "after") != before; }, 3s, 10ms);
      if (!changed)
         return -1;
      return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
   }
};

TEST_F(LargeViewers, a_full_table_and_a_full_alarm_list_open_together_and_scroll)
{
   start_with_page();
   std::string table = R"({"t":"Large","d":{"S":[)";
   int rows = 0;
   while (table.size() < 65400) {
      table += (rows ? "," : "") + std::string(R"({"n":"r)") + std::to_string(rows) + R"(","v":"1"})";
      ++rows;
   }
   table += "]}}";
   std::string alarms = "[";
   int count = 0;
   while (alarms.size() < 65400) {
      alarms += (count ? "," : "") + std::string(R"({"s":"a)") + std::to_string(count) +
                R"(","e":"b","m":"c"})";
      ++count;
   }
   alarms += "]";
   ASSERT_LE(table.size(), 65535u);
   ASSERT_LE(alarms.size(), 65535u);

   auto sent = clock_type::now();
   send(3, table);
   send(6, alarms);
   auto table_window = screen_->wait_window("Large");
   auto alarm_window = screen_->wait_window("Alarm-Viewer");
   double open_ms = std::chrono::duration<double, std::milli>(clock_type::now() - sent).count();

   double worst = 0;
   for (auto const& id : {table_window, alarm_window}) {
      raise(id);
      screen_->click(id, 330, 300);
      for (auto const* key : {"Next", "Next", "Next", "End", "Prior", "Home"}) {
         double ms = step(id, key);
         EXPECT_GE(ms, 0) << key << " showed nothing in window " << id;
         worst = std::max(worst, ms);
      }
   }
   std::printf("%d table rows and %d alarms: both windows open %.0f ms after the messages; "
               "slowest scroll step shown after %.0f ms (screenshots taken every 10 ms or so)\n",
               rows, count, open_ms, worst);
   EXPECT_LT(worst, 1000.0);
   EXPECT_TRUE(program_->running());
}

}  // namespace
