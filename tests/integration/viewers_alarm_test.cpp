// Alarm-Viewer windows with the real program, simulator and simulated
// dongle: one window per message, only complete alarms as rows, and
// payloads that open nothing.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

image::rgb const background = {35, 35, 37};

class AlarmViewer : public viewers_fixture {
protected:
   // The rows with text, from the top of the list: a row is 24 pixels or
   // so; count bands of ink separated by empty lines.
   int inked_rows(std::string const& id)
   {
      image img(shot_of(id, "alarms"));
      int rows = 0;
      bool in_row = false;
      for (int y = 0; y < img.height(); ++y) {
         bool ink = img.count_unlike(20, y, 640, y + 1, background) > 0;
         if (ink && !in_row)
            ++rows;
         in_row = ink;
      }
      return rows;
   }

   // Where each column's ink starts in the first row.
   std::vector<int> column_starts(std::string const& id)
   {
      image img(shot_of(id, "columns"));
      std::vector<int> starts;
      int gap = 100;
      for (int x = 0; x < img.width(); ++x) {
         bool ink = img.count_unlike(x, 20, x + 1, 44, background) > 0;
         if (ink && gap > 30)
            starts.push_back(x);
         gap = ink ? 0 : gap + 1;
      }
      return starts;
   }
};

TEST_F(AlarmViewer, one_window_per_message_with_complete_alarms_only)
{
   auto from = start_with_page();
   send(6, R"([{"s":"2025-05-01 10:00","e":"2025-05-01 10:05","m":"Grid overvoltage"},)"
           R"({"s":"2025-05-01 11:00","m":"no end"},)"
           R"({"s":"2025-05-01 12:00","e":3,"m":"end is a number"},)"
           R"("a bare string",)"
           R"({"s":"2025-05-02 08:30","e":"2025-05-02 08:31","m":"Isolation fault"}])");
   auto first = screen_->wait_window("Alarm-Viewer");
   auto g = screen_->window_geometry(first);
   EXPECT_EQ(g.x, 20);
   EXPECT_EQ(g.y, 20);
   EXPECT_EQ(g.width, 660);
   EXPECT_EQ(g.height, 500);
   EXPECT_TRUE(eventually([&] { return inked_rows(first) == 2; })) << inked_rows(first);

   // Start at the left margin, the end and the message further right.
   auto starts = column_starts(first);
   ASSERT_EQ(starts.size(), 3u);
   EXPECT_NEAR(starts[0], 40, 3);  // list margin 20 + row margin 20
   EXPECT_GT(starts[1], starts[0] + 100);
   EXPECT_GT(starts[2], starts[1] + 100);

   // A second message opens a second window at the same place; a BOM is
   // skipped.
   send(6, "\xEF\xBB\xBF"
           R"([{"s":"x","e":"y","m":"z"}])");
   ASSERT_TRUE(eventually([&] { return screen_->windows_named("Alarm-Viewer").size() == 2; }));

   // Closing one leaves the other and the main window as they are.
   screen_->request_close(first);
   ASSERT_TRUE(eventually([&] { return screen_->windows_named("Alarm-Viewer").size() == 1; }));
   EXPECT_EQ(screen_->windows_named(window_title).size(), 1u);
   EXPECT_TRUE(program_->running());
   EXPECT_TRUE(nothing_sent_since(from));
}

TEST_F(AlarmViewer, payloads_that_are_no_list_open_nothing)
{
   start_with_page();
   for (std::string bad :
        {std::string(""), std::string("[{\"s\":\"1\",\"e\":\"2\",\"m\":\"3\"}] ]"),
         std::string("{\"s\":\"1\",\"e\":\"2\",\"m\":\"3\"}"), std::string("\"alarm\""),
         std::string("[")})
      send(6, bad);
   // An empty list opens its window, which shows no rows.
   send(6, "[]");
   auto id = screen_->wait_window("Alarm-Viewer");
   // Until it is first drawn, the window's picture is not yet its own.
   int rows = -1;
   EXPECT_TRUE(eventually([&] { return (rows = inked_rows(id)) == 0; })) << rows << " rows";
   EXPECT_EQ(screen_->windows_named("Alarm-Viewer").size(), 1u);
   EXPECT_TRUE(program_->running());
}

}  // namespace
