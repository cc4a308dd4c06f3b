/*
 * Turns inverter ids into display texts, which order the rows in a vector and key their labels in
 * a map; row lookup goes through both.
 */
#include "ui/inverter_entries.hpp"

#include <algorithm>

namespace controls {

bool add_inverter_entry(std::vector<std::string>& list,
                        std::unordered_map<std::string, std::string>& names,
                        inverter_id const& id, std::string_view name)
{
   std::string text = id_display_text(id);
   if (names.contains(text))
      return false;
   std::string label = text;
   label.append(name);
   // Copied, not moved, because the next line still needs the text as the map's key.
   list.push_back(text);
   names.emplace(std::move(text), std::move(label));
   return true;
}

std::string inverter_row_text(std::vector<std::string> const& list,
                              std::unordered_map<std::string, std::string> const& names,
                              std::size_t index)
{
   if (index < list.size())
      if (auto it = names.find(list[index]); it != names.end())
         return it->second;
   return std::string(searching_text);
}

std::vector<std::string> known_id_texts(std::span<std::uint8_t const> ids)
{
   std::vector<std::string> texts;
   // With 13 bytes, ids start at 0 and 6; adding to the offset rather than subtracting from the
   // size keeps an empty span from wrapping.
   for (std::size_t offset = 0; offset + 6 <= ids.size(); offset += 6) {
      inverter_id id;
      std::copy_n(ids.begin() + offset, 6, id.begin());
      texts.push_back(id_display_text(id));
   }
   return texts;
}

serial_pick pick_serial(std::string_view picked)
{
   serial_pick pick;
   pick.box_text = filter_serial_text(picked);
   // Parses the filtered text, not the raw pick, so the id agrees with box_text.
   pick.id = parse_typed_id(pick.box_text);
   return pick;
}

}  // namespace controls
