// The table message (server message 3) read into what its viewer window
// shows.
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/require.hpp"
#include "ui/message_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   auto const table = ui::read_table_message(data, size);
   rapidjson::Document doc;
   bool const object = ui::parse_server_json(data, size, doc) && doc.IsObject();
   // Every object is a table; nothing else is.
   require(table.has_value() == object);
   if (!table)
      return 0;
   // A window is named only together with its refresh command.
   require(table->window_id == 0 || table->refresh);
   auto const* sections = ui::find_member(doc, "d");
   if (sections && sections->IsObject()) {
      require(table->sections.size() == sections->MemberCount());
      std::size_t i = 0;
      for (auto const& member : sections->GetObject()) {
         auto const& rows = member.value;
         require(table->sections[i].rows.size() <= (rows.IsArray() ? rows.Size() : 0));
         ++i;
      }
   } else {
      require(table->sections.empty());
   }

   // Any float the server's numbers may turn into has a text.
   if (size >= sizeof(float)) {
      float value;
      std::memcpy(&value, data, sizeof value);
      require(!ui::format_table_number(value).empty());
   }
   return 0;
}
