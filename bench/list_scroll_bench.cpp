// Drawing a long list while it scrolls: a 660 x 500 view of a list of
// 5,000 and of 1,000,000 three-column rows (as the alarm viewer shows
// them), scrolled page by page, beside the same view of a 40-row list drawn
// as often in the same run. A lazy list costs about what the short one
// costs; one that built or measured every row would cost seconds a draw.
#include "elements/elements.hpp"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace cycfi::elements;

namespace {

using clock_type = std::chrono::steady_clock;

std::shared_ptr<list> rows(std::size_t n)
{
   auto composer = make_cell_composer(n, [](std::size_t i) -> element_ptr {
      return share(
         margin({20, 2, 20, 2}, htile(halign(0, label("Alarm " + std::to_string(i))),
                                      margin_left(50, halign(0, label("2025-05-02 10:05"))),
                                      margin_left(50, halign(0, label("2025-05-01 10:00"))))));
   });
   return share(list(composer, true));
}

struct result {
   int draws = 0;
   double mean_ms = 0, worst_ms = 0;
};

// Draws the list at each page from the top to the end (at most max_draws).
result scroll_through(std::size_t n, int max_draws)
{
   view v({660, 500});
   auto lst = rows(n);
   auto sc =
      std::make_shared<scroller_element<indirect<shared_element<list>>>>(hold(lst), no_hscroll);
   v.content(hold(sc), box_element(get_theme().background_color));
   cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 660, 500);
   auto draw = [&] {
      cairo_t* cr = cairo_create(surface);
      v.draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
   };
   for (int i = 0; i < 5; ++i)  // warm-up: fonts and glyph caches
      draw();
   result r;
   double total = 0;
   float y = 0;
   for (; r.draws < max_draws; ++r.draws) {
      sc->position({0, y});
      auto start = clock_type::now();
      draw();
      double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
      total += ms;
      r.worst_ms = std::max(r.worst_ms, ms);
      y += 450;
      if (y >= sc->content_size().y)
         y = 0;  // a short list: draw its pages again
   }
   r.mean_ms = total / r.draws;
   cairo_surface_destroy(surface);
   return r;
}

}  // namespace

int main()
{
   int const draws = 300;
   auto floor = scroll_through(40, draws);
   std::printf("40 rows (the floor): mean %.3f ms, slowest %.3f ms a draw (%d draws)\n",
               floor.mean_ms, floor.worst_ms, floor.draws);
   for (std::size_t n : {std::size_t(5000), std::size_t(1000000)}) {
      auto r = scroll_through(n, draws);
      std::printf("%zu rows, page by page: mean %.3f ms, slowest %.3f ms a draw (%d draws), "
                  "%.2f x the floor\n",
                  n, r.mean_ms, r.worst_ms, r.draws, r.mean_ms / floor.mean_ms);
   }
   return 0;
}
