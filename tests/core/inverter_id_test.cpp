/*
 * Checks the conversions between a six-byte inverter id and its texts: the serial form with its
 * check characters, the typed form, the shown form and the entry box filter. Fixed cases pin exact
 * texts and refusals, while the ids from sample_ids go through encoding, validation and decoding
 * in turn, with carried_bits giving what must come back. Many output buffers are filled with a
 * marker first, so an untouched byte can be told from a written one.
 */
#include "core/inverter_id.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

namespace {

// Six fixed ids followed by 2000 generated ones. The constant seed and the standard's fixed
// mt19937 sequence give the same ids on every run, so a failure can be repeated.
std::vector<inverter_id> sample_ids()
{
   std::vector<inverter_id> ids = {
      {0x28, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x20, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x11, 0x60, 0x12, 0x34, 0x56, 0x78}, {0x28, 0x12, 0xC0, 0xAB, 0xCD, 0xEF},
   };
   std::mt19937 random(20250511);
   for (int i = 0; i < 2000; ++i) {
      inverter_id id;
      for (auto& b : id)
         b = static_cast<std::uint8_t>(random());
      ids.push_back(id);
   }
   return ids;
}

// The bits a serial text cannot carry: bit 7 of byte 0, bits 7 and 6 of byte 2.
inverter_id carried_bits(inverter_id id)
{
   // 48 bits less 3 leave 45, five for each of the nine characters; FF FF FF FF FF FF comes back
   // as 7F FF 3F FF FF FF.
   id[0] &= 0x7F;
   id[2] &= 0x3F;
   return id;
}

TEST(serial_text, known_texts)
{
   // Fixed answers: the texts users read off the screen and type back must
   // not change from one build to the next.
   struct text_case {
      inverter_id id;
      char const* text;
   };
   // The sums in the notes are reduced modulo 64: 257 - 256 = 1, 192 - 192 = 0, 248 - 192 = 56 and
   // 240 - 192 = 48.
   text_case const cases[] = {
      {{0x28, 0, 0, 0, 0, 0}, "A00000000-110"},  // A + 4 x '0' = 257 -> 1; 4 x '0' = 192 -> 0
      {{0x20, 0, 0, 0, 0, 0}, "800000000-170"},  // '8' + 4 x '0' = 248 -> 56 -> '7'
      {{0x00, 0, 0, 0, 0, 0}, "000000000-1F0"},  // 5 x '0' = 240 -> 48 -> 'F'
   };
   for (auto const& c : cases) {
      EXPECT_EQ(serial_text(c.id), c.text);
      EXPECT_TRUE(serial_validate(c.text));
   }
}

TEST(serial_text, every_encoded_text_validates_and_decodes)
{
   for (auto const& id : sample_ids()) {
      std::string const text = serial_text(id);
      SCOPED_TRACE(text);
      ASSERT_EQ(text.size(), serial_text_length);
      EXPECT_EQ(text[9], '-');
      EXPECT_EQ(text[10], '1');
      EXPECT_TRUE(serial_validate(text.c_str()));

      // The display form and the entry check compute the same characters.
      char alt[4];
      char check[4];
      // The buffers start uninitialised, so a null result must end the test before they are
      // compared. Each holds the 1, two check characters and a NUL.
      ASSERT_NE(serial_check_chars_alt(text.substr(0, 9).c_str(), alt, sizeof alt), nullptr);
      ASSERT_NE(serial_check_chars(text.substr(0, 9).c_str(), '1', check), nullptr);
      EXPECT_STREQ(alt, text.substr(10).c_str());
      EXPECT_STREQ(check, text.substr(10).c_str());

      inverter_id decoded{};
      serial_decode(decoded.data(), text.c_str());
      EXPECT_EQ(decoded, carried_bits(id));
      EXPECT_EQ(parse_typed_id(text), carried_bits(id));
   }
}

TEST(serial_text, encode_arguments)
{
   inverter_id const id = {0x28, 1, 2, 3, 4, 5};
   char out[16];

   std::memset(out, 'x', sizeof out);
   // The text takes 13 characters and a NUL: 13 bytes are refused with only the first byte
   // cleared, 14 are just enough.
   EXPECT_EQ(serial_encode(id.data(), 6, out, 13), nullptr);
   EXPECT_EQ(out[0], '\0');
   EXPECT_EQ(out[1], 'x');

   std::memset(out, 'x', sizeof out);
   EXPECT_EQ(serial_encode(id.data(), 6, out, 14), out);
   EXPECT_EQ(std::strlen(out), 13u);
   EXPECT_EQ(out[14], 'x');

   std::memset(out, 'x', sizeof out);
   // A wrong id length or a null id is refused before the output is touched, unlike a short
   // buffer, which is cleared.
   EXPECT_EQ(serial_encode(id.data(), 5, out, 14), nullptr);
   EXPECT_EQ(serial_encode(nullptr, 6, out, 14), nullptr);
   EXPECT_EQ(out[0], 'x');
   EXPECT_EQ(serial_encode(id.data(), 6, nullptr, 14), nullptr);
   EXPECT_EQ(serial_encode(id.data(), 6, out, 0), nullptr);
   EXPECT_EQ(out[0], 'x');

   std::memset(out, 'x', sizeof out);
   // Three characters and a NUL need 4 bytes. The calls after it show that the text must have
   // exactly nine characters, neither 8 nor 10.
   EXPECT_EQ(serial_check_chars_alt("A00000000", out, 3), nullptr);
   EXPECT_EQ(out[0], '\0');
   EXPECT_EQ(serial_check_chars_alt("A0000000", out, 4), nullptr);
   EXPECT_EQ(serial_check_chars_alt("A000000000", out, 4), nullptr);
   EXPECT_EQ(serial_check_chars_alt("A00000000", nullptr, 4), nullptr);
   EXPECT_STREQ(serial_check_chars_alt("A00000000", out, 4), "110");
}

TEST(serial_text, decode_leaves_output_on_bad_text)
{
   inverter_id const before = {1, 2, 3, 4, 5, 6};
   // Besides short text, lower case and a dash, these hold I, O, Q and Z, which the alphabet
   // leaves out.
   for (char const* text : {"", "A0000000", "a00000000", "A0000000I", "O00000000", "A000Q0000",
                            "Z00000000", "A0000-000"}) {
      SCOPED_TRACE(text);
      inverter_id out = before;
      // The output pointer comes back on bad text as well, so the result cannot tell a caller that
      // decoding failed.
      EXPECT_EQ(serial_decode(out.data(), text), out.data());
      EXPECT_EQ(out, before);
   }
   // Only the first nine characters are read.
   inverter_id out{};
   serial_decode(out.data(), "A00000001 and more");
   EXPECT_EQ(out, (inverter_id{0x28, 0, 0, 0, 0, 1}));
}

TEST(serial_text, check_characters_reject_foreign_characters)
{
   char out[4] = {'x', 'x', 'x', 'x'};
   for (char const* text :
        {"a00000000", "I00000000", "A0000O000", "A0000000Q", "Z00000000", "A0000-000"}) {
      SCOPED_TRACE(text);
      EXPECT_EQ(serial_check_chars(text, '1', out), nullptr);
      EXPECT_EQ(out[0], 'x');
   }
   EXPECT_EQ(serial_check_chars("A00000000", 'I', out), nullptr);
   EXPECT_EQ(serial_check_chars("A00000000", '\0', out), nullptr);
   EXPECT_EQ(out[0], 'x');
}

TEST(serial_text, validate_rejects)
{
   std::string const valid = serial_text({0x28, 0x12, 0x34, 0x56, 0x78, 0x9A});
   ASSERT_TRUE(serial_validate(valid.c_str()));
   std::string const version2 = valid.substr(0, 10) + "2" + valid.substr(11);
   std::string const lower = "a" + valid.substr(1);
   std::string const no_dash = valid.substr(0, 9) + "+" + valid.substr(10);
   std::string wrong_check = valid;
   // Picks a character that surely differs from the present one, whatever the check came to.
   wrong_check[12] = wrong_check[12] == '0' ? '1' : '0';
   // Cut to 12, the text has the length of the all-digit form, so parse_typed_id must refuse it by
   // content.
   for (std::string const& text :
        {valid.substr(0, 12), valid + "0", version2, lower, no_dash, wrong_check, std::string()}) {
      SCOPED_TRACE(text);
      EXPECT_FALSE(serial_validate(text.c_str()));
      EXPECT_FALSE(parse_typed_id(text).has_value());
   }
}

TEST(serial_text, most_typing_mistakes_are_caught)
{
   // One character replaced by another of the alphabet, or two neighbours
   // swapped: count how many of these mistakes still pass the check.
   std::size_t mistakes = 0;
   // The final bound asks that fewer than one mistake in twenty passes. The changes stay within
   // the nine data characters, so the dash, the 1 and the check characters remain those of the
   // true text.
   std::size_t passed = 0;
   for (auto const& id : sample_ids()) {
      std::string const text = serial_text(id);
      for (std::size_t at = 0; at < 9; ++at) {
         for (char const c : std::string_view(serial_alphabet)) {
            if (c == text[at])
               continue;
            std::string typo = text;
            typo[at] = c;
            ++mistakes;
            passed += serial_validate(typo.c_str());
         }
         // Equal neighbours are left out since swapping them changes nothing and would count as a
         // passed mistake; at < 8 keeps at + 1 within the nine.
         if (at < 8 && text[at] != text[at + 1]) {
            std::string swapped = text;
            std::swap(swapped[at], swapped[at + 1]);
            ++mistakes;
            passed += serial_validate(swapped.c_str());
         }
      }
   }
   // A check that ignored the text, or a table of one repeated character,
   // would let every mistake through.
   EXPECT_LT(passed * 20, mistakes);
}

TEST(typed_id, forms)
{
   struct typed_case {
      char const* text;
      std::optional<inverter_id> id;
   };
   // Twelve decimal digits are read in pairs as hexadecimal, so 11 becomes 0x11; the letters A to
   // F are refused there. The other accepted form is a full serial whose check characters agree.
   typed_case const cases[] = {
      {"116012345678", inverter_id{0x11, 0x60, 0x12, 0x34, 0x56, 0x78}},
      {"000000000000", inverter_id{}},
      {"", std::nullopt},
      {"11601234567", std::nullopt},
      {"1160123456789", std::nullopt},
      {"1ABCDEF01234", std::nullopt},
      {"11601234567a", std::nullopt},
      {"A00000000-110", inverter_id{0x28, 0, 0, 0, 0, 0}},
      {"A00000000-111", std::nullopt},
      {"A00000000-210", std::nullopt},
      {"a00000000-110", std::nullopt},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(parse_typed_id(c.text), c.id);
   }
   // A NUL inside the text is not a shorter text.
   EXPECT_FALSE(parse_typed_id(std::string_view("A00000000-110\0", 14)).has_value());
   // The literal is split because \0 followed by 678 would be read as the octal escape \067. Its
   // length is 8 + 1 + 3 = 12, so the NUL, not the length, causes the refusal.
   EXPECT_FALSE(parse_typed_id(std::string_view("11601234\0"
                                                "678",
                                                12))
                   .has_value());
}

TEST(typed_id, hex_to_bytes)
{
   std::uint8_t out[8] = {};
   hex_to_bytes(out, 6, "116012345678");
   EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6),
             (std::vector<std::uint8_t>{0x11, 0x60, 0x12, 0x34, 0x56, 0x78}));

   std::uint8_t mixed[4] = {9, 9, 9, 9};
   hex_to_bytes(mixed, 4, "aBcD1");  // a lone last digit is ignored
   EXPECT_EQ(std::vector<std::uint8_t>(mixed, mixed + 4),
             (std::vector<std::uint8_t>{0xAB, 0xCD, 9, 9}));

   std::uint8_t stop[4] = {9, 9, 9, 9};
   hex_to_bytes(stop, 4, "12G456");  // stops at the first pair that is not hexadecimal
   EXPECT_EQ(std::vector<std::uint8_t>(stop, stop + 4), (std::vector<std::uint8_t>{0x12, 9, 9, 9}));

   // Never more than the output holds, however long the text.
   std::uint8_t bounded[3] = {0, 0, 0xEE};
   // Five pairs meet room for two; the 0xEE behind them would show an overrun.
   hex_to_bytes(bounded, 2, "1122334455");
   EXPECT_EQ(std::vector<std::uint8_t>(bounded, bounded + 3),
             (std::vector<std::uint8_t>{0x11, 0x22, 0xEE}));
}

TEST(display_text, by_class)
{
   struct display_case {
      inverter_id id;
      std::string text;
   };
   // The id starting with 0x28 appears as a serial, the others as twelve capital hexadecimal
   // digits. A shown text is not always accepted when typed: parse_typed_id refuses 1ABCDEF01234.
   display_case const cases[] = {
      {{0x11, 0x60, 0x12, 0x34, 0x56, 0x78}, "116012345678"},
      {{0x1A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}, "1ABCDEF01234"},
      {{0x20, 0x00, 0x00, 0x00, 0x00, 0x01}, "200000000001"},
      {{0x10, 0xAB, 0x00, 0x00, 0x00, 0x01}, "10AB00000001"},
      {{0x28, 0x00, 0x00, 0x00, 0x00, 0x00}, "A00000000-110"},
   };
   for (auto const& c : cases) {
      EXPECT_EQ(id_display_text(c.id), c.text);
      EXPECT_EQ(id_hex_text(c.id).size(), 12u);
   }
}

TEST(filter, serial_box_rule)
{
   struct filter_case {
      std::string text;
      std::string kept;
   };
   // A first digit keeps the run of digits, a first A keeps whatever follows, and another start
   // keeps nothing. The limit is 13 bytes, the length of a serial: 12 bytes and a two-byte
   // character make 14 and lose that character, 11 and the same make 13 and keep it.
   filter_case const cases[] = {
      {"12345678901234", "1234567890123"},
      {"123abc", "123"},
      {"12a", "12"},
      {"1-", "1"},
      {"a", ""},
      {"B00000000-110", ""},
      {"", ""},
      {"A00000000-110", "A00000000-110"},
      {"A00000000-1101", "A00000000-110"},
      {"Axyz", "Axyz"},
      {"aA1", ""},
      {"1ABCDEF01234", "1"},
      {"116012345678", "116012345678"},
      // A cut inside a two-byte character drops its first byte too.
      {"A23456789012\xC3\xA9", "A23456789012"},
      {"A2345678901\xC3\xA9x", "A2345678901\xC3\xA9"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(filter_serial_text(c.text), c.kept);
      // Filtering again changes nothing: the box's setter does not re-run it.
      EXPECT_EQ(filter_serial_text(c.kept), c.kept);
   }
}

}  // namespace
