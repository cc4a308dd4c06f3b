// Full redraw of a 660 x 500 page of about 40 widgets (groups, labels,
// buttons, input boxes, a list and the busy bar), as the main window shows
// it: layout and drawing into an off-screen surface of the window's size.
// Prints the mean and the slowest redraw.
#include "elements/elements.hpp"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace cycfi::elements;

namespace {

color const blue = rgba(0, 0, 1, 0.4f);

// Builds the page and adds its widgets to the caller's counter, which has to start at 0. btn and
// lbl count what they make; parts made in other ways are added by hand, so a new one needs its own
// addition.
element_ptr page(int& widgets)
{
   auto btn = [&](char const* text, color c = blue) {
      ++widgets;
      return share(button(text, 1.0f, c));
   };
   auto lbl = [&](std::string text) {
      ++widgets;
      return label(std::move(text));
   };
   // Each input_box call yields two handles on one box: the first goes into the layout, the second
   // sets its text.
   auto [serial, serial_box] = input_box("");
   auto [active, active_box] = input_box("", get_theme().text_box_font, 1.0f, 2);
   auto [reactive, reactive_box] = input_box("", get_theme().text_box_font, 1.0f, 2);
   serial_box->set_text("116012345678");
   active_box->set_text("100");
   reactive_box->set_text("100");
   widgets += 4;  // three boxes and the drop-down
   auto dropdown = icon_button_menu(icons::down_arrow);

   // Title and input row share one layer, so the row's margins keep them apart: the title starts 4
   // below the top, the row 10 + 20 = 30 below it.
   auto power = [&](std::string title, element_ptr box) {
      return layer(valign(0, halign(0.5f, margin({10, 4, 10, 4}, lbl(std::move(title))))),
                   margin(10, margin_top(20, htile(hmin_size(50, box), margin_left(2, lbl("%")),
                                                   margin_left(10, btn("Set"))))),
                   frame{});
   };
   // The tile is filled at run time because the number of names comes from the caller; each name
   // passes through btn and so is counted.
   auto column = [&](std::vector<char const*> names) {
      auto tile = std::make_shared<vtile_composite>();
      for (auto n : names)
         tile->push_back(share(margin_top(2, align_center(btn(n)))));
      return tile;
   };

   auto settings = group(
      "Settings",
      margin(10, margin_top(
                    28, vtile(align_center(lbl("Inverter serial number")),
                              margin_top(3, htile(margin_left(2, hmin_size(200, serial)), dropdown,
                                                  align_center(
                                                     margin_left(5, hmin_size(75, btn("Apply")))))),
                              margin_top(5, hmin_size(200, btn("Search")))))));
   auto control = group(
      "Control",
      margin(
         10,
         margin_top(
            28,
            htile(vtile(margin_top(25, align_center(btn("Turn on", rgba(0, 0.7f, 0, 0.4f)))),
                        margin_top(5, align_center(btn("Turn off", rgba(1, 0, 0, 0.4f)))),
                        margin_top(5, align_center(btn("Restart", rgba(0.855f, 0.667f, 0, 0.8f))))),
                  margin_left(10, vtile(margin_bottom(10, power("Active power limit", active)),
                                        power("Reactive power limit", reactive)))))));
   auto data = group(
      "Data",
      margin({5, 1, 5, 5},
             margin_bottom(6, margin_top(45, htile(column({"Read alarm data", "Read system config",
                                                           "Grid profile download", "Firmware info",
                                                           "Set energy", "Update dongle"}),
                                                   column({"Firmware update", "Change power limit",
                                                           "Grid profile upload", "Run data",
                                                           "Device info", "Update dongle BL"}))))));
   auto support =
      group("Support", margin(10, margin_top(35, htile(halign(0, btn("Open Website")),
                                                       halign(0.5f, btn("Check for updates")),
                                                       halign(0.5f, btn("About")),
                                                       halign(1, btn("E-Mail support"))))));
   // Colour channels run from 0 to 1, hence the division by 255.f: 65 / 255 in whole numbers would
   // give 0, not about 0.255.
   auto bar = std::make_shared<basic_status_bar<rbox_element, rbox_element, busy_bar_base>>(
      rbox_element(rgba(0, 0, 0, 1), 4),
      rbox_element(rgba(65 / 255.f, 105 / 255.f, 225 / 255.f, 0.4f), 4), 0.05, 0.3);
   // With these the count comes to 37: 23 buttons, 5 labels, the 4 added above and 5 here.
   widgets += 1 + 4;  // the bar and the four group headings
   return share(margin_top(
      5, vtile(htile(margin(5, vtile(settings, margin_top(5, control))), margin(5, data)),
               htile(margin({5, 0, 5, 5}, support)), htile(margin(5, vsize(25, hold(bar)))))));
}

}  // namespace

int main()
{
   int widgets = 0;
   view v({660, 500});
   v.content(page(widgets), box_element(get_theme().background_color));

   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 660, 500);
   // One timed unit of work. A fresh context for each call keeps drawing state from carrying over
   // into the next run.
   auto redraw = [&] {
      // As the host does: one group, drawn whole, painted at once.
      cairo_t* cr = cairo_create(surface);
      // Drawing goes to a temporary colour-only group, without alpha; the surface stays unchanged
      // until the group is popped as the source and painted.
      cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR);
      v.draw(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      cairo_destroy(cr);
      // Completes any drawing cairo has deferred, so that its cost falls inside the measured time.
      cairo_surface_flush(surface);
   };

   // Left in the timed runs, these first draws would raise the mean and most likely set the
   // slowest time.
   for (int i = 0; i < 20; ++i)  // warm-up: fonts and glyph caches
      redraw();
   int const runs = 500;
   double total = 0, worst = 0;
   for (int i = 0; i < runs; ++i) {
      // The steady clock does not jump when the system time is changed, so a difference between
      // two readings is a true duration.
      auto start = std::chrono::steady_clock::now();
      redraw();
      double ms =
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
      total += ms;
      worst = std::max(worst, ms);
   }
   std::printf("page minimum %g x %g\n", v.limits().min.x, v.limits().min.y);
   // Written after the timed loop, so encoding the image adds nothing to the results. It shows the
   // last redraw, goes to the current directory and replaces an earlier image there; a failure is
   // reported, but the timings are still printed and the exit status stays 0.
   if (cairo_surface_write_to_png(surface, "redraw_bench.png") != CAIRO_STATUS_SUCCESS)
      std::fprintf(stderr, "could not write redraw_bench.png\n");
   // Has to follow the PNG, which reads the surface's pixels.
   cairo_surface_destroy(surface);
   // The mean is the sum over the runs: 1000 ms in total over 500 runs would print as 2.000 ms.
   std::printf(
      "full redraw of a 660 x 500 page of %d widgets: mean %.3f ms, slowest %.3f ms (%d runs)\n",
      widgets, total / runs, worst, runs);
   return 0;
}
