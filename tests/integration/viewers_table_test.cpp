// Table viewer windows with the real program, simulator and simulated
// dongle: opening, size, "Refresh" and its exact frame, updates in place, a
// closed window's id, windows outliving the session, and bad payloads.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

image::rgb const background = {35, 35, 37};

std::string table_json(std::string const& title, std::string const& value,
                       std::string const& id_and_code)
{
   return R"({"t":")" + title + R"(","d":{"S":[{"n":"A","v":)" + value +
          R"(,"u":"V"},{"n":"B","v":true}]})" + id_and_code + "}";
}

// The window id a refresh request carries (payload bytes 4 to 7, little-endian).
std::int32_t id_of_refresh(std::string const& raw_hex)
{
   std::uint32_t id = 0;
   for (int i = 3; i >= 0; --i)
      id = id << 8 | std::stoul(raw_hex.substr(8 + 2 * i, 2), nullptr, 16);
   return static_cast<std::int32_t>(id);
}

class TableViewer : public viewers_fixture {
protected:
   // The "Refresh" button of a viewer window, found by its colour.
   spot refresh_button(std::string const& id)
   {
      std::optional<spot> found;
      int height = 0;
      EXPECT_TRUE(eventually([&] {
         image img(shot_of(id, "refresh"));
         height = img.height();
         found = find_pixels(img, blue_body, 0, img.height() - 80, 200, img.height());
         return found.has_value();
      })) << "window "
          << id << ", screenshot " << height << " high";
      return found.value_or(spot{55, 985});
   }

   // Clicks "Refresh" and returns the frame it sent.
   std::string press_refresh(std::string const& id)
   {
      auto from = sim_->event_count();
      auto button = refresh_button(id);
      raise(id);
      screen_->click(id, button.x, button.y);
      auto sent = sim_->wait_requests(from, 1);
      return sent.empty() ? "" : sent.front();
   }

   // Ink in the value column of the first row (right of the middle).
   int value_ink(std::string const& id)
   {
      image img(shot_of(id, "values"));
      return img.count_unlike(400, 50, 630, 72, background);
   }
};

TEST_F(TableViewer, opens_as_tall_as_the_screen_and_refreshes_in_place)
{
   start_with_page();
   send(3, table_json("Table T", "1.5", R"(,"i":0,"c":14)"));
   auto id = screen_->wait_window("Table T");
   // The window is mapped first and then given the screen's height: wait
   // for the second step rather than read the first.
   auto g = screen_->window_geometry(id);
   EXPECT_TRUE(eventually([&] {
      g = screen_->window_geometry(id);
      return g.height == 1024 - 10;
   })) << "window height stays "
       << g.height;
   EXPECT_EQ(g.x, 20);
   EXPECT_EQ(g.y, 20);
   EXPECT_EQ(g.width, 660);
   EXPECT_EQ(g.height, 1024 - 10);

   // Names on the left, values on the right of the group. The window is
   // drawn again at its new height a moment after the resize: wait for a
   // picture that shows the table rather than read the first one taken.
   int names = 0, values = 0, gap = 0;
   EXPECT_TRUE(eventually([&] {
      image img(shot_of(id, "table"));
      names = img.count_unlike(40, 50, 200, 72, background);    // "A"
      values = img.count_unlike(560, 50, 625, 72, background);  // "1.50 V"
      gap = img.count_unlike(250, 50, 520, 72, background);    // the gap
      return names > 20 && values > 20 && gap == 0;
   })) << "ink: names " << names << ", values " << values << ", the gap " << gap;

   // "Refresh" sends command 14 with the window's id, little-endian.
   auto frame = press_refresh(id);
   ASSERT_EQ(frame.size(), 40u);
   EXPECT_EQ(frame.substr(0, 8), "010e0004");
   EXPECT_EQ(frame.substr(16), std::string(24, '0'));
   auto window_id = id_of_refresh(frame);
   EXPECT_NE(window_id, 0);

   // A table naming the window replaces its contents; the title stays.
   auto before = value_ink(id);
   send(3, table_json("Other title", "12345.25",
                      R"(,"i":)" + std::to_string(window_id) + R"(,"c":270)"));
   EXPECT_TRUE(eventually([&] { return value_ink(id) != before; }));
   EXPECT_TRUE(screen_->windows_named("Other title").empty());
   EXPECT_EQ(screen_->windows_named("Table T").size(), 1u);
   // Its new button sends the new command byte (270 is 14 again), same id.
   auto again = press_refresh(id);
   EXPECT_EQ(again, frame);

   // Once closed, the id opens a new window with the message's title.
   screen_->request_close(id);
   ASSERT_TRUE(eventually([&] { return screen_->windows_named("Table T").empty(); }));
   send(3, table_json("Reopened", "2.5", R"(,"i":)" + std::to_string(window_id) + R"(,"c":14)"));
   auto reopened = screen_->wait_window("Reopened");
   auto fresh = press_refresh(reopened);
   EXPECT_NE(id_of_refresh(fresh), window_id);
   EXPECT_TRUE(program_->running());
}

TEST_F(TableViewer, windows_outlive_the_session_and_refresh_in_the_next)
{
   start_with_page();
   send(3, table_json("Lasting", "1.5", R"(,"i":0,"c":6)"));
   auto id = screen_->wait_window("Lasting");
   auto first = press_refresh(id);
   ASSERT_EQ(first.substr(0, 8), "01060004");

   // The server ends the session; the program connects again.
   auto from = sim_->event_count();
   sim_->command("close last");
   auto after = sim_->wait_handshake(from);
   sim_->wait_requests(after, 2);
   EXPECT_EQ(screen_->windows_named("Lasting").size(), 1u);
   EXPECT_EQ(press_refresh(id), first);
}

TEST_F(TableViewer, bad_payloads_open_nothing_and_end_nothing)
{
   auto from = start_with_page();
   std::string const bom = "\xEF\xBB\xBF";
   for (std::string bad : {std::string(""), std::string("{"), std::string("{} x"),
                           std::string("[1,2]"), std::string("\"t\""), bom,
                           std::string(R"({"t":"Bad","d":{"S":[1,{"n":7,"v":1e300}]}}trailing)")}) {
      send(3, bad);
      // An array, even of no alarms, is an alarm list (its window opens).
      if (!bad.starts_with("["))
         send(6, bad);
      send(8, bad);
      send(5, "\x07" + bad);
   }
   send(5, "\x07");
   // Wrong types inside well-formed texts: no window, no dialog, nothing sent.
   send(6, "{}");
   send(8, R"({"c":"5","q":[{"q":"x","n":true}]})");
   send(5, std::string("\x07") + R"({"a":[{"i":1.5,"d":"x"}]})");
   sim_->sync();

   // A table with a BOM and odd rows still opens, the session goes on.
   send(
      3,
      bom +
         R"({"t":"After","d":{"S":[{"n":"x","v":5},{"n":7,"v":"y"},3,{"n":"ok","v":"1"}],"E":[]}})");
   auto id = screen_->wait_window("After");
   EXPECT_TRUE(program_->running());
   EXPECT_TRUE(screen_->windows_named("Bad").empty());
   EXPECT_TRUE(screen_->windows_named("Alarm-Viewer").empty());
   // No dialog opened on the main window: the page is not dimmed.
   raise(window_);
   EXPECT_TRUE(shows(page_up)) << "the page does not show undimmed after it was raised";
   EXPECT_TRUE(requests(from).empty());
   // Still the first session.
   sim_->sync();
   EXPECT_TRUE(sim_->select(is_event("closed")).empty());
   (void)id;
}

}  // namespace
