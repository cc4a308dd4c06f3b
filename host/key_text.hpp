// The characters a key press types, independent of the C library's locale:
// UTF-8 from the input method decoded to code points, and for lookups
// without an input method the character a keysym stands for. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cycfi::elements {

// The code points of UTF-8 text; a malformed sequence gives U+FFFD for each
// byte it spoils.
std::vector<char32_t> decode_utf8(std::string_view bytes);

// The Unicode character of a keysym: Latin-1 keysyms (0x20 to 0x7E, 0xA0 to
// 0xFF) are their own code points and Unicode keysyms (0x01000000 | code
// point) carry theirs. 0 for every other keysym (function keys, dead keys,
// the legacy sets beyond Latin-1).
char32_t keysym_to_unicode(std::uint32_t keysym);

}  // namespace cycfi::elements
