// Redraw as the server shows it: an exposure of a small area, or a refresh
// of a small rectangle, repaints the whole window; after a resize the next
// redraw covers the new size; text drawn with the embedded fonts is visible.
// Windows sit right of x 700, away from the program's own 20, 20 windows
// that other tests open, so nothing covers them when they are read back.
#include <gtest/gtest.h>

#include "host/font_loader.hpp"
#include "x_test_support.hpp"

#include <atomic>

namespace {

using namespace host_test;

constexpr unsigned long red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00, yellow = 0xFFFF00,
                        white = 0xFFFFFF;

void fill(cairo_t* context, unsigned long colour)
{
   cairo_set_source_rgb(context, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        (colour & 0xFF) / 255.0);
   cairo_paint(context);
}

// True once the whole window shows one colour (waits for the server).
bool shows_only(Window w, unsigned long colour, int width, int height)
{
   return wait_until([&] {
      screenshot shot = take_screenshot(w);
      return shot.width == width && shot.height == height &&
             shot.count_not(colour, 0, 0, width, height) == 0;
   });
}

TEST(redraw, a_small_exposure_or_refresh_repaints_the_whole_window)
{
   app the_app("redraw");
   window win("redraw", 15, {720, 40, 200, 120});
   recording_view view(win);
   Window id = x_window_of(win);
   std::atomic<unsigned long> colour{red};
   view.set_painter([&](cairo_t* context) { fill(context, colour.load()); });

   std::atomic<int> ui_request{0};  // 1 refresh a small rectangle, 2 enlarge
   view.set_on_poll([&] {
      switch (ui_request.exchange(0)) {
         case 1: view.refresh({3, 3, 5, 5}); break;
         case 2: win.size({300, 200}); break;
         default: break;
      }
   });

   run_loop_with(the_app, [&] {
      x_connection x;
      XRaiseWindow(x.get(), id);
      XSync(x.get(), False);
      ASSERT_TRUE(shows_only(id, red, 200, 120));

      // The colour changes without a redraw; exposing 5 by 5 pixels in one
      // corner brings the new colour to every pixel.
      colour = blue;
      XClearArea(x.get(), id, 10, 10, 5, 5, True);
      XSync(x.get(), False);
      EXPECT_TRUE(shows_only(id, blue, 200, 120));

      colour = green;
      ui_request = 1;
      EXPECT_TRUE(shows_only(id, green, 200, 120));

      // After the window grows the surface follows it.
      colour = yellow;
      ui_request = 2;
      EXPECT_TRUE(shows_only(id, yellow, 300, 200));
   });
}

TEST(redraw, embedded_fonts_draw_visible_text_and_icons)
{
   app the_app("text");
   window win("text", 15, {720, 260, 320, 120});
   recording_view view(win);
   Window id = x_window_of(win);

   loaded_font text = load_font({"Open Sans", 28});
   loaded_font other = load_font({"Roboto", 20});
   loaded_font icons = load_font({"elements_basic", 32});
   ASSERT_TRUE(text);
   ASSERT_TRUE(other);
   ASSERT_TRUE(icons);

   view.set_painter([&](cairo_t* context) {
      fill(context, white);
      cairo_set_source_rgb(context, 0, 0, 0);
      cairo_set_font_face(context, text.face());
      cairo_set_font_size(context, text.size());
      cairo_move_to(context, 10, 40);
      cairo_show_text(context, "Zovik 123");
      cairo_set_font_face(context, other.face());
      cairo_set_font_size(context, other.size());
      cairo_move_to(context, 10, 100);
      cairo_show_text(context, "Watt Lane");
      cairo_set_font_face(context, icons.face());
      cairo_set_font_size(context, icons.size());
      cairo_move_to(context, 250, 45);
      cairo_show_text(context, "\xEE\xA1\x8B");  // U+E84B, the warning sign
   });

   run_loop_with(the_app, [&] {
      x_connection x;
      XRaiseWindow(x.get(), id);
      XSync(x.get(), False);
      screenshot shot;
      // Waits until the whole drawing shows (each text and the icon).
      ASSERT_TRUE(wait_until([&] {
         shot = take_screenshot(id);
         return shot.width == 320 && shot.count_not(white, 10, 15, 200, 48) > 200 &&
                shot.count_not(white, 10, 82, 200, 106) > 100 &&
                shot.count_not(white, 245, 10, 300, 50) > 150;
      })) << "the drawing did not show";
      // Ink where each text was drawn, none between them.
      EXPECT_GT(shot.count_not(white, 10, 15, 200, 48), 200);   // "Zovik 123"
      EXPECT_GT(shot.count_not(white, 10, 82, 200, 106), 100);  // "Watt Lane"
      EXPECT_GT(shot.count_not(white, 245, 10, 300, 50), 150);  // the icon
      EXPECT_EQ(shot.count_not(white, 0, 55, 320, 78), 0);
      EXPECT_EQ(shot.count_not(white, 205, 60, 320, 120), 0);
   });
}

}  // namespace
