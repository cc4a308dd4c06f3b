// The program's windows under a window manager (openbox, as on a person's
// desktop, where the manager reads the size hints that a bare X server
// ignores): each window opens at its size, its hints let the manager widen
// and narrow it, a long row can be read once its window is wider, the
// dialogs fit the main window, and the manager's close button closes each
// window.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

image::rgb const background = {35, 35, 37};

// PMinSize | PMaxSize: the program always gives both.
constexpr long min_and_max_size = 0x30;

constexpr int screen_width = 1280;
constexpr int screen_height = 1024;

class UnderWindowManager : public viewers_fixture {
protected:
   void SetUp() override
   {
      viewers_fixture::SetUp();
      window_manager_ = std::make_unique<window_manager>(display_->name());
   }

   void TearDown() override
   {
      viewers_fixture::TearDown();
      window_manager_.reset();
   }

   // Whether the window's inside gets this size; when it does not, the
   // failure says the size it kept.
   ::testing::AssertionResult reaches_size(std::string const& id, int width, int height)
   {
      auto g = screen_->window_geometry(id);
      if (eventually([&] {
             g = screen_->window_geometry(id);
             return g.width == width && g.height == height;
          }))
         return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "window " << id << " stays " << g.width << " x "
                                           << g.height << ", not " << width << " x " << height;
   }

   // The window's hints once its content has set them (the view gives a new
   // window hints of any size first, then its content's limits, whose
   // minimum is never 0 by 0).
   x_display::size_hints hints(std::string const& id)
   {
      std::optional<x_display::size_hints> h;
      EXPECT_TRUE(eventually([&] {
         h = screen_->connection().normal_hints(std::stoul(id));
         return h && (h->flags & min_and_max_size) == min_and_max_size &&
                (h->min_width > 0 || h->min_height > 0);
      })) << "window "
          << id << " never gets its content's WM_NORMAL_HINTS";
      return h.value_or(x_display::size_hints{});
   }

   // What a person does with the frame's edge: the window manager gets the
   // request and applies the window's hints to it.
   void resize(std::string const& id, int width, int height)
   {
      screen_->xdotool({"windowsize", id, std::to_string(width), std::to_string(height)});
   }

   // The frame's close button.
   void close_from_frame(std::string const& id)
   {
      screen_->connection().ask_window_manager_to_close(std::stoul(id));
   }

   // Expects the hints to let the manager make the window as wide as the
   // screen and keep it at its size, and the window to be at that size once
   // the manager has applied them.
   void expect_opens_widenable(std::string const& id, int width, int height)
   {
      auto h = hints(id);
      EXPECT_TRUE(reaches_size(id, width, height));
      EXPECT_LE(h.min_width, width);
      EXPECT_LE(h.min_height, height);
      EXPECT_GE(h.max_width, screen_width) << "the hints cap the width";
      EXPECT_GE(h.max_height, height);
   }

   std::unique_ptr<window_manager> window_manager_;
};

// The main window and the dialogs that open over it.
TEST_F(UnderWindowManager, main_window_opens_at_its_size_widens_and_closes_from_its_frame)
{
   start_with_page();
   expect_opens_widenable(window_, 660, 500);

   // The About box opens inside the window at its size, and stays in the
   // middle of the widened window.
   click_main(spot{422, 436});
   std::optional<spot> ok;
   EXPECT_TRUE(shows([&](image const& img) {
      ok = find_pixels(img, blue_body, 0, 250, img.width(), img.height());
      return img.at(3, 3).r < 30 && ok.has_value();
   })) << "no About box";
   ASSERT_TRUE(ok.has_value());
   EXPECT_GT(ok->x, 330);
   EXPECT_LT(ok->x, 640);
   auto dialog_hints = hints(window_);
   EXPECT_GE(dialog_hints.max_width, screen_width);
   resize(window_, 900, 500);
   ASSERT_TRUE(reaches_size(window_, 900, 500));
   std::optional<spot> moved;
   EXPECT_TRUE(shows([&](image const& img) {
      moved = img.width() == 900 ? find_pixels(img, blue_body, 0, 250, img.width(), img.height())
                                 : std::nullopt;
      return moved.has_value() && moved->x > ok->x + 100;
   })) << "the About box's OK stays at "
       << (moved ? moved->x : -1);
   if (moved)
      click_main(*moved);

   // A server's selection dialog fits the wider window as well.
   send(5, std::string("\x07") + R"({"d":"Choose","a":[{"i":3,"d":"Low"},{"i":5,"d":"High"}]})");
   std::optional<spot> choose_ok;
   EXPECT_TRUE(shows([&](image const& img) {
      choose_ok = find_colour(img, server_ok_body, 0, 0, img.width(), img.height());
      return choose_ok.has_value();
   })) << "no selection dialog";
   if (choose_ok) {
      EXPECT_GT(choose_ok->x, 450);
      EXPECT_LT(choose_ok->x, 880);
   }

   // Narrowed again, the page is back at its size.
   resize(window_, 660, 500);
   ASSERT_TRUE(reaches_size(window_, 660, 500));

   // The close button of the frame ends the program.
   close_from_frame(window_);
   auto status = program_->wait_exit(patience);
   ASSERT_TRUE(status.has_value()) << "the program still runs after its window was closed";
   EXPECT_EQ(*status, 0);
}

// A table whose second row is longer than its first, the row whose limits
// the window's list takes.
std::string long_table(std::string const& title, std::string const& id_and_code)
{
   return R"({"t":")" + title + R"(","d":{"Meter":[{"n":"Power","v":1.5,"u":"W"},)" +
          R"({"n":"Energy fed into the grid since the inverter was put into service, )" +
          R"(counted at the meter of the first phase","v":98765.25,"u":"kWh"}]})" + id_and_code +
          "}";
}

// The parameter: whether the table has "i" and "c", and so "Refresh".
class TableUnderWindowManager : public UnderWindowManager,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(TableUnderWindowManager, opens_660_wide_widens_shows_a_long_row_and_closes_from_its_frame)
{
   start_with_page();
   send(3, long_table("Long rows", GetParam() ? R"(,"i":0,"c":14)" : ""));
   auto id = screen_->wait_window("Long rows");
   expect_opens_widenable(id, 660, screen_height - 10);

   // Wider, the long row's value shows at the right of its row, clear of
   // the frame of its section, with blank space between name and value.
   resize(id, 1100, screen_height - 10);
   ASSERT_TRUE(reaches_size(id, 1100, screen_height - 10));
   int value = 0, gap = 0;
   EXPECT_TRUE(eventually([&] {
      image img(shot_of(id, "long-row"));
      if (img.width() != 1100)
         return false;
      value = img.count_unlike(960, 76, 1062, 96, background);
      gap = img.count_unlike(740, 76, 950, 96, background);
      return value > 40 && gap == 0;
   })) << "ink of the long row's value "
       << value << ", of the gap before it " << gap;

   // Narrower again, and back at the first size.
   resize(id, 660, screen_height - 10);
   ASSERT_TRUE(reaches_size(id, 660, screen_height - 10));

   close_from_frame(id);
   EXPECT_TRUE(eventually([&] { return screen_->windows_named("Long rows").empty(); }))
      << "the viewer stays open";
   EXPECT_TRUE(program_->running());
   EXPECT_EQ(screen_->windows_named(window_title).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(kinds, TableUnderWindowManager, ::testing::Bool(), [](auto const& info) {
   return std::string(info.param ? "with_refresh" : "without_refresh");
});

// A server's titles in any language, or with bytes that are not UTF-8 at
// all, reach the manager as well-formed UTF-8 in the program's own window
// (the frame around it and the manager's own properties play no part),
// and neither the program nor the manager stops over them.
TEST_F(UnderWindowManager, table_titles_reach_the_manager_as_utf8)
{
   start_with_page();
   std::string const fffd = "\xEF\xBF\xBD";
   struct title_case {
      std::string sent, shown;
   } const cases[] = {
      {"Zählerstände – Übersicht", "Zählerstände – Übersicht"},
      {"逆变器实时数据", "逆变器实时数据"},
      {"Z\xE4hler \xFF\xC3", "Z" + fffd + "hler " + fffd + fffd},  // Latin-1, cut short
   };
   for (auto const& c : cases) {
      send(3, R"({"t":")" + c.sent + R"("})");
      auto id = screen_->wait_window(c.shown);
      auto name = screen_->connection().property_of(std::stoul(id), "_NET_WM_NAME");
      ASSERT_TRUE(name.has_value()) << "no _NET_WM_NAME on the window titled " << c.shown;
      EXPECT_EQ(name->type, "UTF8_STRING");
      EXPECT_EQ(name->bytes, c.shown);
   }
   EXPECT_TRUE(program_->running());
   EXPECT_TRUE(screen_->connection().window_manager_running());
   EXPECT_EQ(screen_->windows_named(window_title).size(), 1u);
}

TEST_F(UnderWindowManager, alarm_viewer_opens_at_its_size_widens_and_closes_from_its_frame)
{
   start_with_page();
   send(6, R"([{"s":"2025-05-01 10:00","e":"2025-05-01 10:05","m":"Grid overvoltage"}])");
   auto id = screen_->wait_window("Alarm-Viewer");
   expect_opens_widenable(id, 660, 500);
   resize(id, 1000, 600);
   ASSERT_TRUE(reaches_size(id, 1000, 600));
   resize(id, 660, 500);
   ASSERT_TRUE(reaches_size(id, 660, 500));
   close_from_frame(id);
   EXPECT_TRUE(eventually([&] { return screen_->windows_named("Alarm-Viewer").empty(); }))
      << "the alarm viewer stays open";
   EXPECT_TRUE(program_->running());
   EXPECT_EQ(screen_->windows_named(window_title).size(), 1u);
}

}  // namespace
