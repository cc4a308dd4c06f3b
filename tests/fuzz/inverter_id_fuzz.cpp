// libFuzzer harness for the typed-id parser and the serial-number box filter.
// Not part of the CMake build (it needs clang); from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//      tests/core/fuzz/inverter_id_fuzz.cpp core/inverter_id.cpp core/client_id.cpp \
//      -o /tmp/inverter_id_fuzz
//   /tmp/inverter_id_fuzz -max_total_time=60
#include <cstdlib>

#include "core/client_id.hpp"
#include "core/inverter_id.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string_view const text(reinterpret_cast<char const*>(data), size);

   std::string const kept = filter_serial_text(text);
   if (kept.size() > serial_text_length || filter_serial_text(kept) != kept)
      std::abort();
   if (!kept.empty() && kept[0] != 'A' && !all_digits(kept.c_str()))
      std::abort();

   // Whatever is accepted shows again as a text that is accepted as the same id.
   if (auto const id = parse_typed_id(text)) {
      auto const again = parse_typed_id(serial_text(*id));
      if (!again || serial_text(*again) != serial_text(*id))
         std::abort();
   }
   return 0;
}
