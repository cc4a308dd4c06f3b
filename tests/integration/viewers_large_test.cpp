// The largest tables and alarm lists a message can carry (its length is 16
// bits, so about 3,000 short rows), open at once in the real program and
// scrolled with the keyboard: each step shows a change (how soon is reported,
// not judged: it depends on the machine's load).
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

   static double ms_since(clock_type::time_point start)
   {
      return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
   }

   struct timing {
      double raw_ms = -1;  // from the key press until a screenshot shows a change
      double shot_ms = 0;  // what one screenshot took just before
      // The part the program can be blamed for: a screenshot's time is taken
      // off twice (the key press and the screenshot showing the change
      // each cost about as much on a busy machine).
      double program_ms() const { return std::max(0.0, raw_ms - 2 * shot_ms); }
   };

   // Presses a key in the window and times until it shows a change.
   timing step(std::string const& id, std::string const& key)
   {
      timing t;
      auto shot_start = clock_type::now();
      auto before = pixels(id, "before");
      t.shot_ms = ms_since(shot_start);
      auto start = clock_type::now();
      screen_->key(key);
      if (eventually([&] { return pixels(id, "after") != before; }, patience, 10ms))
         t.raw_ms = ms_since(start);
      return t;
   }
};

TEST_F(LargeViewers, a_full_table_and_a_full_alarm_list_open_together_and_scroll)
{
   start_with_page();
   std::string table = R"({"t":"Large","d":{"S":[)";
   int rows = 0;
   while (table.size() < 65400) {
      table +=
         (rows ? "," : "") + std::string(R"({"n":"r)") + std::to_string(rows) + R"(","v":"1"})";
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

   timing worst;
   for (auto const& id : {table_window, alarm_window}) {
      raise(id);
      screen_->click(id, 330, 300);
      for (auto const* key : {"Next", "Next", "Next", "End", "Prior", "Home"}) {
         auto t = step(id, key);
         EXPECT_GE(t.raw_ms, 0) << key << " showed nothing in window " << id;
         if (t.program_ms() >= worst.program_ms())
            worst = t;
      }
   }
   std::printf("%d table rows and %d alarms: both windows open %.0f ms after the messages; "
               "slowest scroll step seen %.0f ms after its key, a screenshot taking %.0f ms\n",
               rows, count, open_ms, worst.raw_ms, worst.shot_ms);
   EXPECT_TRUE(program_->running());
}

}  // namespace
