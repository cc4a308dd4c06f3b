// The control page's rules: the percentage boxes' filter and payload, and
// the texts of the server's status codes.
#include "ui/control_rules.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Reading stops at the first character that is not a digit, so "5a0" gives "5" and "a12" gives
// nothing. A value above 100 becomes "100", as with "150", while leading zeros stay as typed.
TEST(PercentFilter, KeepsAWholePercentageOfAtMostThreeDigits)
{
   struct {
      char const* typed;
      char const* kept;
   } const cases[] = {
      {"1000", "100"},
      {"150", "100"},
      {"101", "100"},
      {"250", "100"},
      {"100", "100"},
      {"99", "99"},
      {"099", "099"},
      {"007", "007"},
      {"000", "000"},
      {"7%", "7"},
      {"4a", "4"},
      {"5a0", "5"},
      {"a12", ""},
      {"12.5", "12"},
      {"", ""},
      {"-5", ""},
      {" 5", ""},
      {"1000000", "100"},
      {"\xc3\xa9"
       "1",
       ""},
   };
   for (auto const& c : cases)
      EXPECT_EQ(ui::filter_percent(c.typed), c.kept) << c.typed;
}

// 100 becomes 1000, which is 0x03E8 and is sent as 03 E8. "099" gives 990 (0x03DE), so a leading
// zero does not mean octal.
TEST(PercentPayload, IsTheValueTimesTenBigEndian)
{
   struct {
      char const* text;
      std::uint8_t high, low;
   } const cases[] = {
      {"100", 0x03, 0xE8}, {"50", 0x01, 0xF4},  {"1", 0x00, 0x0A},
      {"0", 0x00, 0x00},   {"000", 0x00, 0x00}, {"099", 0x03, 0xDE},
   };
   for (auto const& c : cases) {
      auto payload = ui::percent_payload(c.text);
      ASSERT_TRUE(payload) << c.text;
      EXPECT_EQ((*payload)[0], c.high) << c.text;
      EXPECT_EQ((*payload)[1], c.low) << c.text;
   }
}

// An empty result differs from the payload 00 00, which "0" produces.
TEST(PercentPayload, NoNumberSendsNothing)
{
   EXPECT_FALSE(ui::percent_payload(""));
   EXPECT_FALSE(ui::percent_payload("x"));
}

}  // namespace

namespace {

TEST(StatusTexts, CodesZeroToSevenHaveTheirOwnTextOthersNone)
{
   std::set<std::string> seen;
   for (std::uint16_t code = 0; code < 8; ++code) {
      auto text = ui::status_text(code);
      EXPECT_FALSE(text.empty()) << code;
      // Insertion reports false if the text was already there, which exposes two codes sharing one
      // text.
      EXPECT_TRUE(seen.emplace(text).second) << "repeated text for " << code;
   }
   // 256 would turn into code 0, which has a text, if the code were cut to one byte.
   for (std::uint16_t code : {8, 9, 255, 256, 65535})
      EXPECT_TRUE(ui::status_text(code).empty()) << code;
}

}  // namespace
