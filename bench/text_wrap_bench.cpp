// Wrapping long texts at the width of a message dialog: 1 KB, 16 KB and
// 64 KB of plain letters (one word longer than any line), of words, and of
// combining marks (U+0301 after an occasional letter, as a hostile server
// might send), beside one cairo measurement of the same text as the floor,
// in the same run. A wrap that measures each character once grows like the
// floor; one that measured the rest of a line again for every break would
// grow with the square of the length.
#include "elements/canvas.hpp"
#include "elements/text_box.hpp"
#include "elements/theme.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using namespace cycfi::elements;

namespace {

using clock_type = std::chrono::steady_clock;

std::string letters(std::size_t bytes) { return std::string(bytes, 'a'); }

std::string words(std::size_t bytes)
{
   static char const* const pool[] = {"Zovik", "inverter", "power",  "limit", "of",
                                      "the",   "dongle",   "server", "a",     "configuration"};
   std::string s;
   for (std::size_t i = 0; s.size() < bytes; ++i) {
      s += pool[i % 10];
      s += ' ';
   }
   s.resize(bytes);
   return s;
}

// A letter, then 31 combining acute accents (two bytes each), and again:
// no space anywhere, and every line ends inside the one long word.
std::string marks(std::size_t bytes)
{
   std::string s;
   for (std::size_t i = 0; s.size() + 2 <= bytes; ++i)
      s += i % 32 == 0 ? "a" : "\xCC\x81";
   return s;
}

// Milliseconds per call of f, repeated until a quarter second has passed
// (at least once).
double per_call_ms(std::function<void()> const& f)
{
   f();  // warm-up: faces and glyph caches
   int calls = 0;
   auto const start = clock_type::now();
   double elapsed = 0;
   do {
      f();
      ++calls;
      elapsed = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
   } while (elapsed < 250);
   return elapsed / calls;
}

}  // namespace

int main()
{
   font const f(get_theme().text_box_font);
   float const width = get_theme().message_textbox_size.x;
   struct kind {
      char const* name;
      std::string (*make)(std::size_t);
   };
   kind const kinds[] = {{"letters", letters}, {"words", words}, {"marks", marks}};
   std::printf("wrapping at %.0f px; floor = one cairo measurement of the whole text\n", width);
   for (auto const& k : kinds) {
      for (std::size_t kb : {1, 16, 64}) {
         std::string const text = k.make(kb * 1024);
         std::size_t lines = 0;
         double const wrap_ms = per_call_ms([&] { lines = wrap_text(f, text, width).size(); });
         double const floor_ms = per_call_ms([&] { (void)measure_text(f, text); });
         std::printf(
            "%-7s %2zu KB: wrap %9.3f ms (%5zu lines), floor %7.3f ms, %8.1f x the floor\n", k.name,
            kb, wrap_ms, lines, floor_ms, wrap_ms / floor_ms);
      }
   }
   return 0;
}
