// The selection message (server message 5) read into a plain record: the
// answer's command byte, the texts and the options. Pure, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewers {

struct selection_request {
   std::uint8_t answer_command = 0;
   std::string text = "?";        // shown above the menu
   std::string confirmation;      // asked before sending when not empty
   std::vector<std::string> labels;  // menu order, duplicates included
   // Label to option id; for labels offered twice the first option's id.
   std::unordered_map<std::string, std::int32_t> ids;

   // The answer byte for a label the menu shows: the low 8 bits of its id.
   std::uint8_t answer_for(std::string const& label) const;
};

// Reads a selection message: byte 0 is the answer command, the rest one JSON
// object. Empty when the payload is empty, the JSON does not parse or is no
// object, "a" is missing or no array, or no option is acceptable.
std::optional<selection_request> read_selection_message(std::uint8_t const* payload,
                                                        std::size_t length);

}  // namespace viewers
