// What the serial-number box accepts as it is typed into, and which texts
// "Apply" and Enter send as request 255.
#include "core/inverter_id.hpp"

#include <gtest/gtest.h>

namespace {

// Filters the whole text again after each key, as a text box would, so a refused key leaves no
// trace and the next one is judged against what was kept.
std::string typed(std::string_view keys)
{
   std::string box;
   for (char k : keys)
      box = filter_serial_text(box + k);
   return box;
}

TEST(SerialBox, TypingIsFilteredAsItHappens)
{
   EXPECT_EQ(typed("12a"), "12");
   EXPECT_EQ(typed("1-"), "1");
   EXPECT_EQ(typed("a"), "");
   // Lower case passes here, although parse_typed_id refuses it: the filter is the looser of the
   // two checks.
   EXPECT_EQ(typed("A1b-x"), "A1b-x");
   EXPECT_EQ(typed("12345678901234"), "1234567890123");
   // A text handed over in one piece is cut to 13 characters as well.
   EXPECT_EQ(filter_serial_text("ABCDEFGHJKLMNP"), "ABCDEFGHJKLMN");
}

TEST(SerialSubmission, TwelveDigitsOrAValidSerialTextSelectAnInverter)
{
   inverter_id const id = {0x28, 0x12, 0x34, 0x05, 0x67, 0x89};
   std::string const good_serial = serial_text(id);
   ASSERT_EQ(good_serial.size(), 13u);

   auto parsed = parse_typed_id("116012345678");
   ASSERT_TRUE(parsed);
   // Each pair of digits becomes one byte with the same hex digits, so "11" gives 0x11, not 11.
   EXPECT_EQ(*parsed, (inverter_id{0x11, 0x60, 0x12, 0x34, 0x56, 0x78}));
   EXPECT_EQ(*parse_typed_id("000000000000"), (inverter_id{}));
   ASSERT_TRUE(parse_typed_id(good_serial));
   EXPECT_EQ(*parse_typed_id(good_serial), id);

   // Each copy below changes one character of the valid serial, so the refusal comes from that
   // position alone.
   std::string wrong_version = good_serial;
   wrong_version[10] = '2';
   std::string wrong_check = good_serial;
   // Picks a character that differs from the present one, whatever it is.
   wrong_check[12] = wrong_check[12] == '0' ? '1' : '0';
   std::string lower = good_serial;
   lower[1] = 'a';
   std::string letter_i = good_serial;
   letter_i[1] = 'I';
   std::string no_dash = good_serial;
   no_dash[9] = '1';
   for (std::string const& bad :
        {std::string(), std::string("11601234567"), std::string("1160123456789"),
         std::string("11601234567A"), wrong_version, wrong_check, lower,
         letter_i, no_dash})
      EXPECT_FALSE(parse_typed_id(bad)) << bad;
}

}  // namespace
