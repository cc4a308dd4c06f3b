// The selection message (server message 5: the answer's command byte, then
// JSON) read into the dialog's texts, menu and answers.
#include <cstdlib>

#include "tests/fuzz/require.hpp"
#include "ui/message_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   auto const request = ui::read_selection_message(data, size);
   if (!request)
      return 0;
   require(size > 0 && request->answer_command == data[0]);
   require(!request->labels.empty() && request->ids.size() <= request->labels.size());
   // Every label the menu shows has an answer: the low byte of its id.
   for (auto const& label : request->labels) {
      auto it = request->ids.find(label);
      require(it != request->ids.end());
      require(request->answer_for(label) == static_cast<std::uint8_t>(it->second));
   }
   return 0;
}
