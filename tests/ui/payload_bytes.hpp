// Test helper: a payload from text, and payloads with a prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui_test {

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> with_bom(std::string_view text)
{
   return bytes("\xEF\xBB\xBF" + std::string(text));
}

}  // namespace ui_test
