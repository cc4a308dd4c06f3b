// Line breaks of the program's own texts and of hostile server texts: the
// wrap that adds up each character's advance breaks exactly where measuring
// every candidate line with cairo breaks (the way the program wrapped before
// it was made linear, kept here as the reference).
#include "core/connloop.hpp"
#include "core/startup_modes.hpp"
#include "core/update_description.hpp"
#include "elements/canvas.hpp"
#include "elements/text_box.hpp"
#include "elements/theme.hpp"
#include "elements/utf8.hpp"
#include "ui/control_rules.hpp"
#include "ui/licence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace el = cycfi::elements;

namespace {

// The reference: every candidate line measured whole with cairo.
void reference_paragraph(el::font const& f, std::string const& text, std::size_t base,
                         std::size_t end, float width, std::vector<el::text_line>& out)
{
   auto const w = [&](std::size_t a, std::size_t b) {
      return el::measure_text(f, std::string_view(text).substr(a, b - a)).width;
   };
   std::size_t line_start = base;
   while (line_start < end) {
      std::size_t fit = line_start;
      std::size_t pos = line_start;
      while (pos < end) {
         std::size_t word_end = text.find(' ', pos);
         if (word_end == std::string::npos || word_end > end)
            word_end = end;
         if (w(line_start, word_end) > width && fit > line_start)
            break;
         if (w(line_start, word_end) > width) {
            std::size_t cut = line_start;
            std::size_t next = el::utf8::next(text, cut);
            while (next <= word_end && w(line_start, next) <= width) {
               cut = next;
               if (next == word_end)
                  break;
               next = el::utf8::next(text, next);
            }
            if (cut == line_start)
               cut = el::utf8::next(text, line_start);
            fit = cut;
            break;
         }
         fit = word_end;
         pos = word_end < end ? word_end + 1 : end;
      }
      out.push_back({line_start, fit});
      line_start = fit;
      while (line_start < end && text[line_start] == ' ')
         ++line_start;
   }
}

std::vector<el::text_line> reference_wrap(el::font const& f, std::string const& text, float width)
{
   std::vector<el::text_line> lines;
   std::size_t start = 0;
   while (true) {
      std::size_t nl = text.find('\n', start);
      std::size_t end = nl == std::string::npos ? text.size() : nl;
      if (end == start)
         lines.push_back({start, start});
      else
         reference_paragraph(f, text, start, end, width, lines);
      if (nl == std::string::npos)
         break;
      start = nl + 1;
   }
   return lines;
}

// The lines as texts, so a difference reads as words.
std::vector<std::string> texts_of(std::string const& text, std::vector<el::text_line> const& lines)
{
   std::vector<std::string> out;
   for (auto const& line : lines)
      out.push_back(text.substr(line.first, line.last - line.first));
   return out;
}

std::string repeat(std::string const& piece, std::size_t times)
{
   std::string s;
   for (std::size_t i = 0; i < times; ++i)
      s += piece;
   return s;
}

struct wrap_case {
   char const* name;
   std::string text;
   float width;
};

std::vector<wrap_case> cases()
{
   float const message = el::get_theme().message_textbox_size.x;
   std::vector<wrap_case> all = {
      {"about text in the About box", ui::licence_text(), 596},
      {"about text at message width", ui::licence_text(), message},
      {"about text narrow", ui::licence_text(), 90},
      {"permission question", permission_question(), message},
      {"update failed", update_failed_text(), message},
      {"update question", update_question("2025-06-01-10:00:00"), message},
      {"one long word", std::string(400, 'W'), message},
      {"long word after words", "Open " + std::string(120, 'm') + " now", message},
      {"web address", "See https://example.com/" + std::string(90, 'x') + "/page.html please",
       message},
      {"double and trailing spaces", "two  spaces   three    four  end   ", message},
      {"leading spaces", "     indented words here and there, again and again and again", 120},
      {"empty lines", "first\n\nthird\n", message},
      {"narrower than a letter", "Wide words", 1},
      {"combining marks", repeat("e\xCC\x81", 200) + " " + repeat("a\xCC\x81\xCC\x81", 50), 80},
      {"marks without letters", repeat("\xCC\x81", 500), 10},
      {"wide characters",
       repeat("\xE6\xBC\xA2\xE5\xAD\x97", 40) + " " + repeat("\xF0\x9F\x94\x8B", 20), message},
      {"table row",
       "Name    Value    Unit\nPower limit    100.0    %\nGrid profile    VDE-AR-N 4105    -",
       message},
   };
   for (std::uint16_t code = 0; code < 8; ++code)
      all.push_back({"status text", std::string(ui::status_text(code)), message});
   return all;
}

}  // namespace

// The breaks of every text, at its width and a few pixels either side (so
// lines that end just inside or just outside are met), match the reference.
TEST(TextWrap, BreaksWhereMeasuringWholeLinesBreaks)
{
   el::font const f(el::get_theme().text_box_font);
   for (auto const& c : cases()) {
      for (float delta : {-7.0f, -1.0f, 0.0f, 0.5f, 3.0f}) {
         float const width = std::max(1.0f, c.width + delta);
         auto const expected = reference_wrap(f, c.text, width);
         auto const got = el::wrap_text(f, c.text, width);
         ASSERT_EQ(texts_of(c.text, got), texts_of(c.text, expected))
            << c.name << " at width " << width;
         ASSERT_FALSE(got.empty()) << c.name;
      }
   }
}

// Every break of a long text at every width from 40 to 400 pixels.
TEST(TextWrap, MatchesTheReferenceAtEveryWidth)
{
   el::font const f(el::get_theme().text_box_font);
   std::string const text = ui::licence_text().substr(0, 1500);
   for (float width = 40; width <= 400; width += 1) {
      ASSERT_EQ(texts_of(text, el::wrap_text(f, text, width)),
                texts_of(text, reference_wrap(f, text, width)))
         << "at width " << width;
   }
}

// A server text that is not well-formed UTF-8 is drawn and measured with
// replacement characters; it no longer leaves the thread's measuring
// context returning zero for every later text.
TEST(TextWrap, IllFormedTextLeavesMeasuringIntact)
{
   el::font const f(el::get_theme().text_box_font);
   float const before = el::measure_text(f, "Please connect your Dongle.").width;
   ASSERT_GT(before, 0);
   for (std::string bad : {std::string("a\xFF"), std::string("\xC3"), std::string("\xED\xA0\x80"),
                           std::string("\xC0\xAF"), std::string("\xEF\xBF\xBE")}) {
      EXPECT_GT(el::measure_text(f, bad).width, 0) << "replacement characters have a width";
      auto lines = el::wrap_text(f, bad + " " + std::string(200, 'x'), 100);
      EXPECT_GT(lines.size(), 1u);
      EXPECT_EQ(el::measure_text(f, "Please connect your Dongle.").width, before);
   }
   EXPECT_EQ(el::utf8::replace_invalid("a\xFF"
                                       "b\xE2\x82"),
             "a\xEF\xBF\xBD"
             "b\xEF\xBF\xBD\xEF\xBF\xBD");
   EXPECT_TRUE(el::utf8::is_valid("e\xCC\x81 \xF0\x9F\x94\x8B"));
}
