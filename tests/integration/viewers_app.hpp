// The viewers' end-to-end fixture: the real program with the simulator and
// the simulated dongle (the main window's fixture), plus what the viewer
// windows and server dialogs need: JSON messages sent by the simulator,
// screenshots of any window, and the buttons of a dialog found by colour.
#pragma once

#include "controls_layout.hpp"

#include "tests/support/hex.hpp"

#include <cstdio>
#include <optional>

namespace viewers_test {

using namespace controls_test;

// Colours of the server dialogs' buttons as they show over the panel.
inline image::rgb const server_ok_body = {17, 17, 120};
inline image::rgb const default_button_body = {64, 64, 70};

// The control page is up: the main window shows its blue buttons.
inline bool page_up(image const& img)
{
   int blue = 0;
   for (int y = 0; y < img.height(); y += 2)
      for (int x = 0; x < img.width(); x += 2)
         if (img.at(x, y).near({21, 21, 124}, 4))
            ++blue;
   return blue > 1000;
}

class viewers_fixture : public app_fixture {
protected:
   void SetUp() override
   {
      ::setenv("ZWL_COPYRIGHT", "Copyright (c) 2025 Zovik Test Works", 1);
      app_fixture::SetUp();
      // Many X servers start side by side on a busy machine; one that took
      // a display number but does not answer is replaced.
      for (int attempt = 0; attempt < 3 && !display_answers(); ++attempt) {
         screen_.reset();
         display_ = std::make_unique<private_display>();
         screen_ = std::make_unique<screen>(display_->name());
      }
   }

   bool display_answers()
   {
      try {
         return run({"xdotool", "getdisplaygeometry"}, screen_->env(), patience).status == 0;
      } catch (...) {
         return false;
      }
   }

   void TearDown() override
   {
      if (::testing::Test::HasFailure()) {
         auto log = read_file(dir_ / "program.log");
         if (!log.empty())
            std::fprintf(stderr, "program output:\n%s\n", log.c_str());
      }
      if (::testing::Test::HasFailure() && program_) {
         // A picture of every window of the program, for the failure report.
         auto name = test_name();
         for (auto const& title : {std::string(window_title), std::string("Alarm-Viewer")})
            for (auto const& id : screen_->windows_named(title)) {
               try {
                  auto file =
                     failure_pictures() / ("viewers-failure-" + name + "-" + id + ".png");
                  screen_->screenshot(id).save_png(file);
                  std::fprintf(stderr, "screenshot of %s: %s\n", title.c_str(), file.c_str());
               } catch (...) {}
            }
      }
      app_fixture::TearDown();
   }

   // Sends an application message whose payload is these bytes.
   void send(int type, std::string const& bytes) { sim_->message(type, to_hex(bytes)); }

   // A session with the control page shown; returns the event index after it.
   std::size_t start_with_page()
   {
      auto from = start_session();
      sim_->message(0, "1f");
      EXPECT_TRUE(shows([](image const& img) { return page_up(img); }));
      return from;
   }

   // Requests the simulator received since `from`, as raw hex.
   std::vector<std::string> requests(std::size_t from) { return sim_->requests_since(from); }

   // Lets a quiet period pass and says whether any request arrived since
   // `from`.
   bool nothing_sent_since(std::size_t from, std::chrono::milliseconds wait = 700ms)
   {
      quiet_period(wait);
      sim_->sync();
      return requests(from).empty();
   }

   // Raises a window above the others (no window manager does it here).
   void raise(std::string const& id) { screen_->xdotool({"windowraise", id}); }

   // The centre of the pixels that pass the test in the area, if there are
   // enough of them to be a button.
   template <typename Test>
   static std::optional<spot> find_pixels(image const& img, Test test, int left, int top, int right,
                                          int bottom)
   {
      long sx = 0, sy = 0, n = 0;
      for (int y = std::max(top, 0); y < std::min(bottom, img.height()); ++y)
         for (int x = std::max(left, 0); x < std::min(right, img.width()); ++x)
            if (test(img.at(x, y))) {
               sx += x;
               sy += y;
               ++n;
            }
      if (n < 200)
         return std::nullopt;
      return spot{int(sx / n), int(sy / n)};
   }

   static std::optional<spot> find_colour(image const& img, image::rgb colour, int left, int top,
                                          int right, int bottom, int tolerance = 10)
   {
      return find_pixels(
         img, [&](image::rgb p) { return p.near(colour, tolerance); }, left, top, right, bottom);
   }

   // A blue button body, at rest or under the pointer (brighter).
   static bool blue_body(image::rgb p) { return p.r < 40 && p.g < 40 && p.b > p.r + 80; }

   // The "Cancel" beside a dialog's "OK": the default-coloured button on
   // the same line, to its left.
   std::optional<spot> cancel_beside(spot ok)
   {
      image img = shot("cancel");
      return find_colour(img, default_button_body, ok.x - 160, ok.y - 8, ok.x - 40, ok.y + 8, 8)
                   .has_value()
                ? std::optional<spot>(spot{ok.x - 100, ok.y})
                : std::nullopt;
   }

   // Clicks at a spot of the main window.
   void click_main(spot s)
   {
      raise(window_);
      screen_->click(window_, s.x, s.y);
   }
};

}  // namespace viewers_test
