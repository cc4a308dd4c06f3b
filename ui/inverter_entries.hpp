// The inverters the server reported for the selector (message 12), the texts
// of the known ids for the drop-down (message 11), and what a pick of either
// puts into the serial-number box. The containers are the UI thread's (see
// ui/ui_state.hpp); the functions here are pure and work on the containers
// they are given.
#pragma once

#include "core/inverter_id.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace controls {

// The text of a selector row that has no inverter (yet).
constexpr std::string_view searching_text = "Searching...";

// Adds an inverter unless one with the same display text is listed; its row
// label is the display text followed directly by the name bytes. True when
// added.
bool add_inverter_entry(std::vector<std::string>& list,
                        std::unordered_map<std::string, std::string>& names,
                        inverter_id const& id, std::string_view name);

// The text of selector row `index`: the entry's label, or "Searching...".
std::string inverter_row_text(std::vector<std::string> const& list,
                              std::unordered_map<std::string, std::string> const& names,
                              std::size_t index);

// The drop-down's item texts for a known-ids byte list, in list order; a
// trailing piece shorter than an id is skipped.
std::vector<std::string> known_id_texts(std::span<std::uint8_t const> ids);

// A pick from the drop-down or the selector: what the box then holds (the
// picked text through the box's filter) and the id that text selects, if any.
struct serial_pick {
   std::string box_text;
   std::optional<inverter_id> id;
};
serial_pick pick_serial(std::string_view picked);

}  // namespace controls
