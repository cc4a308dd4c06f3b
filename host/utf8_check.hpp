// Whether UTF-8 text is well-formed, and ill-formed bytes replaced by
// U+FFFD: for text that comes from outside before cairo draws it or a
// window manager shows it as a title. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cycfi::elements::utf8 {

inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the well-formed character at the start of s, 0 when there
// is none. Well-formed as cairo reads text: the shortest form of a code
// point up to U+10FFFF that is neither a surrogate nor a noncharacter.
// cairo refuses a whole text for one byte that breaks this, and leaves its
// context unusable afterwards, so text is checked before it gets there.
inline std::size_t valid_length(std::string_view s)
{
   if (s.empty())
      return 0;
   auto const b0 = static_cast<unsigned char>(s[0]);
   if (b0 < 0x80)
      return 1;
   std::size_t len;
   char32_t cp;
   if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1F;
   } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0F;
   } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07;
   } else {
      return 0;
   }
   if (s.size() < len)
      return 0;
   for (std::size_t i = 1; i < len; ++i) {
      if (!is_continuation(s[i]))
         return 0;
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
   }
   char32_t const shortest = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
   bool const noncharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
   if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || noncharacter)
      return 0;
   return len;
}

// Whether cairo takes s as it is.
inline bool is_valid(std::string_view s)
{
   for (std::size_t i = 0; i < s.size();) {
      std::size_t n = valid_length(s.substr(i));
      if (n == 0)
         return false;
      i += n;
   }
   return true;
}

// s with every byte that starts no well-formed character replaced by
// U+FFFD, the replacement character.
inline std::string replace_invalid(std::string_view s)
{
   std::string out;
   out.reserve(s.size());
   for (std::size_t i = 0; i < s.size();) {
      std::size_t n = valid_length(s.substr(i));
      if (n == 0) {
         out += "\xEF\xBF\xBD";
         ++i;
      } else {
         out.append(s.substr(i, n));
         i += n;
      }
   }
   return out;
}

}  // namespace cycfi::elements::utf8
