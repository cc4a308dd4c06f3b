// The font loader's family logic and value mapping, as tables.
#include <gtest/gtest.h>

#include "host/font_match.hpp"

namespace {

using namespace cycfi::elements;
using strings = std::vector<std::string>;

// A comma ends a piece, and any text left after the last comma makes one more. So "," gives one
// empty piece, while " , " gives two, because the space after the comma still counts as text.
// Trimming applies to each piece on its own, after the split.
TEST(font_match, families_split_at_commas_like_comma_terminated_fields)
{
   struct split_case {
      char const* families;
      strings pieces;
   } const cases[] = {
      {"", {}},
      {"Roboto", {"Roboto"}},
      {"Roboto,", {"Roboto"}},  // a final comma adds no empty piece
      {"Roboto,DejaVu Sans", {"Roboto", "DejaVu Sans"}},
      {"Roboto, DejaVu Sans", {"Roboto", "DejaVu Sans"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {",", {""}},
      {" \"DejaVu Sans\" ", {"DejaVu Sans"}},
      {"\t DejaVu Sans", {"\t DejaVu Sans"}},  // only spaces and quotes go
      {"\"Roboto Mono\" , 'Open Sans'", {"Roboto Mono", "'Open Sans'"}},
      {" , ", {"", ""}},
   };
   for (auto const& c : cases)
      EXPECT_EQ(split_families(c.families), c.pieces) << "[" << c.families << "]";
}

// Any run of spaces and double quotes goes from both ends, not just one matched pair: in the last
// case a quote, a space and another quote go from each side to leave x. A quote between letters
// stays.
TEST(font_match, trims_spaces_and_double_quotes_only)
{
   struct trim_case {
      char const* name;
      char const* trimmed;
   } const cases[] = {
      {"", ""},         {"  ", ""},         {"\"\"", ""},         {" \"a b\" ", "a b"},
      {"a\"b", "a\"b"}, {"\ta\t", "\ta\t"}, {"\" \"x\" \"", "x"},
   };
   for (auto const& c : cases)
      EXPECT_EQ(trim_family(c.name), c.trimmed) << "[" << c.name << "]";
}

// Between anchor points the result is linear and cut to an integer. 75 lies between 50 (30) and 80
// (40), so it gives 30 + 25 * 10 / 30 = 38; 203 lies between 200 (70) and 205 (80), so it gives
// 76. Values outside the scale clamp to 10 or 100, and a missing weight counts as 80.
TEST(font_match, fontconfig_weights_map_piecewise)
{
   struct weight_case {
      std::optional<int> fc;
      int mapped;
   } const cases[] = {
      {std::nullopt, 40}, {0, 10},    {20, 15},    {40, 20},  {45, 25},  {50, 30},
      {75, 38},           {80, 40},   {90, 45},    {100, 50}, {140, 55}, {180, 60},
      {190, 65},          {200, 70},  {203, 76},   {205, 80}, {210, 90}, {215, 95},
      {220, 100},         {250, 100}, {1000, 100}, {-10, 10},
   };
   for (auto const& c : cases)
      EXPECT_EQ(map_weight(c.fc), c.mapped) << "weight " << c.fc.value_or(-1);
}

// Fractions are dropped, not rounded. Slant scales 110 to 100, so 100 gives 90.9, kept as 90;
// width is halved, so 75 gives 37. A missing slant means upright and a missing width means 100,
// the normal one.
TEST(font_match, fontconfig_slant_and_width_map_in_integers)
{
   EXPECT_EQ(map_slant(std::nullopt), 0);
   EXPECT_EQ(map_slant(0), 0);
   EXPECT_EQ(map_slant(100), 90);   // italic
   EXPECT_EQ(map_slant(110), 100);  // oblique
   EXPECT_EQ(map_slant(50), 45);
   EXPECT_EQ(map_stretch(std::nullopt), 50);
   EXPECT_EQ(map_stretch(100), 50);
   EXPECT_EQ(map_stretch(75), 37);
   EXPECT_EQ(map_stretch(200), 100);
}

TEST(font_match, best_match_weighs_slant_most_and_keeps_a_truncated_best)
{
   // Weight, slant and stretch on the mapped scale, the same values that the mappings give for
   // missing properties.
   font_traits const regular{40, 0, 50};
   struct match_case {
      char const* name;
      std::vector<font_traits> candidates;
      font_traits wanted;
      // An index into the candidates, or -1 when there are none.
      int best;
   } const cases[] = {
      {"empty list", {}, regular, -1},
      {"exact", {{70, 0, 50}, {40, 0, 50}, {40, 90, 50}}, regular, 1},
      {"ties go to the earlier", {{50, 0, 50}, {30, 0, 50}}, regular, 0},
      {"a zero score does not end the scan, nor is it beaten",
       {{40, 0, 50}, {40, 0, 50}},
       regular,
       0},
      // slant counts three times: italic at the right weight loses to
      // upright two weight steps away
      {"slant outweighs weight", {{40, 90, 50}, {100, 0, 50}}, regular, 1},
      // stretch counts a quarter
      {"stretch counts little", {{40, 0, 100}, {50, 0, 50}}, regular, 1},
      // scores 2.5 (kept as 2) and then 2.25: the first stays
      {"truncated running best", {{40, 0, 60}, {40, 0, 59}}, regular, 0},
      // scores 2.5 (kept as 2) and then 1.75: the second wins
      {"a whole unit better wins", {{40, 0, 60}, {40, 0, 57}}, regular, 1},
      {"bold asked", {{40, 0, 50}, {70, 0, 50}, {90, 0, 50}}, {70, 0, 50}, 1},
   };
   for (auto const& c : cases)
      EXPECT_EQ(best_match(c.candidates, c.wanted), c.best) << c.name;
}

}  // namespace
