// The inverter-id codec and the serial-number box's filter: typed texts,
// picked texts and the ids the server sends (messages 11 and 12).
#include <cstdlib>
#include <cstring>

#include "core/client_id.hpp"
#include "core/inverter_id.hpp"
#include "tests/fuzz/require.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string_view const text(reinterpret_cast<char const*>(data), size);

   // The box's rule holds for what it keeps and keeps it unchanged.
   std::string const kept = filter_serial_text(text);
   require(kept.size() <= serial_text_length && filter_serial_text(kept) == kept);
   require(kept.empty() || kept[0] == 'A' || all_digits(kept.c_str()));

   // A text that is accepted shows again as exactly that text: a serial text
   // re-encodes to itself, twelve digits are the id's hexadecimal digits.
   if (auto const id = parse_typed_id(text)) {
      if (text.size() == serial_text_length)
         require(serial_text(*id) == text);
      else
         require(text.size() == 12 && id_hex_text(*id) == text);
      auto const again = parse_typed_id(serial_text(*id));
      require(again && serial_text(*again) == serial_text(*id));
   }

   // Any six bytes from the server encode to a valid serial text that
   // decodes to them, less the three bits the text cannot carry.
   if (size >= 6) {
      inverter_id id{};
      std::memcpy(id.data(), data, id.size());
      std::string const serial = serial_text(id);
      require(serial.size() == serial_text_length && serial_validate(serial.c_str()));
      inverter_id back{};
      serial_decode(back.data(), serial.c_str());
      inverter_id expected = id;
      expected[0] &= 0x7F;
      expected[2] &= 0x3F;
      require(back == expected);
      std::string const shown = id_display_text(id);
      require(shown == (id[0] == serial_class_byte ? serial : id_hex_text(id)));
   }
   return 0;
}
