/*
 * Turns UTF-8 bytes into code points and keysyms into single characters, with no state kept
 * between calls. The decoder takes a whole sequence when it is well formed and otherwise puts
 * U+FFFD for one byte and moves on by one, so it always reaches the end. The keysym function works
 * by ranges alone.
 */
#include "host/key_text.hpp"

namespace cycfi::elements {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::vector<char32_t> decode_utf8(std::string_view bytes)
{
   std::vector<char32_t> out;
   std::size_t i = 0;
   while (i < bytes.size()) {
      auto lead = static_cast<unsigned char>(bytes[i]);
      std::size_t length;
      char32_t cp;
      char32_t smallest;
      if (lead < 0x80) {
         out.push_back(lead);
         ++i;
         continue;
      }
      if ((lead & 0xE0) == 0xC0) {
         // smallest is the least code point that needs this length: C0 80 decodes to 0, below
         // 0x80, so both bytes become U+FFFD.
         length = 2, cp = lead & 0x1F, smallest = 0x80;
      } else if ((lead & 0xF0) == 0xE0) {
         length = 3, cp = lead & 0x0F, smallest = 0x800;
      } else if ((lead & 0xF8) == 0xF0) {
         length = 4, cp = lead & 0x07, smallest = 0x10000;
      } else {
         out.push_back(replacement);
         ++i;
         continue;
      }
      std::size_t n = 1;
      // Stopping early leaves n short of length: E2 82 at the end of the text gives n = 2 of 3.
      while (n < length && i + n < bytes.size() &&
             is_continuation(static_cast<unsigned char>(bytes[i + n]))) {
         cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + n]) & 0x3F);
         ++n;
      }
      // Cut short, overlong, a surrogate or beyond Unicode: the lead byte is
      // spoilt, the rest is read again on its own.
      if (n < length || cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
         out.push_back(replacement);
         ++i;
         continue;
      }
      out.push_back(cp);
      i += length;
   }
   return out;
}

char32_t keysym_to_unicode(std::uint32_t keysym)
{
   if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
      return keysym;
   constexpr std::uint32_t unicode_keysym = 0x01000000;
   if (keysym >= unicode_keysym + 0x20 && keysym <= unicode_keysym + 0x10FFFF) {
      char32_t cp = keysym - unicode_keysym;
      // DEL and the C1 controls type nothing; 0x010020AC passes and gives 0x20AC.
      bool control = cp >= 0x7F && cp < 0xA0;
      bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
      return control || surrogate ? 0 : cp;
   }
   return 0;
}

}  // namespace cycfi::elements
