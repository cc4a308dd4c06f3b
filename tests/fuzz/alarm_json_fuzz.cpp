// The alarm message (server message 6) read into the alarm viewer's rows.
#include <cstdlib>

#include "ui/message_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   auto const rows = ui::read_alarm_message(data, size);
   rapidjson::Document doc;
   bool const array = ui::parse_server_json(data, size, doc) && doc.IsArray();
   // Every array is an alarm list, with at most one row per element.
   if (rows.has_value() != array || (rows && rows->size() > doc.Size()))
      std::abort();
   return 0;
}
