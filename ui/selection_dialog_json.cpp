/*
 * Turns a payload into a selection_request whose labels and ids are filled together, so answer_for
 * can map a picked label back to one byte.
 */
#include "ui/selection_dialog_json.hpp"

#include "ui/server_json.hpp"

namespace viewers {

std::uint8_t selection_request::answer_for(std::string const& label) const
{
   auto it = ids.find(label);
   // Id 258 answers 2 and -1 answers 255; an unknown label answers 0, as id 256 does.
   return it == ids.end() ? 0 : static_cast<std::uint8_t>(it->second);
}

std::optional<selection_request> read_selection_message(std::uint8_t const* payload,
                                                        std::size_t length)
{
   // Without this, length - 1 would wrap around to a huge size.
   if (length == 0)
      return std::nullopt;

   rapidjson::Document doc;
   if (!parse_server_json(payload + 1, length - 1, doc) || !doc.IsObject())
      return std::nullopt;

   selection_request request;
   request.answer_command = payload[0];
   if (auto text = string_member(doc, "d"))
      request.text = *text;
   if (auto confirmation = string_member(doc, "w"))
      request.confirmation = *confirmation;

   auto const* options = find_member(doc, "a");
   if (!options || !options->IsArray())
      return std::nullopt;
   for (auto const& option : options->GetArray()) {
      auto id = int32_member(option, "i");
      auto label = string_member(option, "d");
      if (!id || !label)
         continue;  // a malformed option is skipped, the others still count
      // Has to copy the label before the next line moves it away.
      request.ids.emplace(*label, *id);  // keeps the first id of a label
      request.labels.push_back(std::move(*label));
   }
   // make_selection_dialog calls labels.front(), which needs at least one label.
   if (request.labels.empty())
      return std::nullopt;
   return request;
}

}  // namespace viewers
