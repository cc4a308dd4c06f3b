// The characters of key presses without help from the C library's locale:
// the input method's UTF-8 decoded, and keysyms turned into characters for
// lookups without an input method.
#include "host/key_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cycfi::elements;

TEST(key_text, utf8_decodes_to_code_points)
{
   struct utf8_case {
      std::string bytes;
      std::u32string expected;
   } const cases[] = {
      {"", U""},
      {"Z\xC3\xA4hler 20\xC2\xB0"
       "C",
       U"Z\u00E4hler 20\u00B0C"},
      {"\xE2\x82\xAC", U"\u20AC"},          // three bytes
      {"\xF0\x9F\x98\x80", U"\U0001F600"},  // four bytes
      {"\xC3", U"\uFFFD"},                  // cut short
      {"\xC3"
       "A",
       U"\uFFFDA"},                                       // cut by ASCII
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80"
       "a",
       U"\uFFFDa"},  // stray continuation
      {"\xFF", U"\uFFFD"},
   };
   for (auto const& c : cases) {
      auto got = decode_utf8(c.bytes);
      EXPECT_EQ(std::u32string(got.begin(), got.end()), c.expected) << c.bytes;
   }
}

TEST(key_text, keysyms_name_their_characters)
{
   struct keysym_case {
      std::uint32_t keysym;
      char32_t expected;
   } const cases[] = {
      {0x20, U' '},  // space
      {0x7A, U'z'},
      {0xE4, U'\u00E4'},       // adiaeresis
      {0xB0, U'\u00B0'},       // degree
      {0xDF, U'\u00DF'},       // ssharp
      {0xA0, U'\u00A0'},       // nobreakspace
      {0x10020AC, U'\u20AC'},  // U20AC
      {0x100263A, U'\u263A'},  // U263A
      {0x101F600, U'\U0001F600'},
      {0x1F, 0},  // below the printable range
      {0x7F, 0},
      {0x9F, 0},
      {0x1000085, 0},  // a C1 control as a Unicode keysym
      {0x100D800, 0},  // a surrogate
      {0x1110000, 0},  // beyond Unicode
      {0xFF0D, 0},     // Return
      {0xFE51, 0},     // dead_acute
      {0x20AC, 0},     // EuroSign, a legacy keysym
      {0x1A1, 0},      // Aogonek, Latin-2
   };
   for (auto const& c : cases)
      EXPECT_EQ(keysym_to_unicode(c.keysym), c.expected) << std::hex << c.keysym;
}

}  // namespace
