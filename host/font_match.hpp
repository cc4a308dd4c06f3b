// The font loader's pure logic: splitting and trimming family lists, mapping
// fontconfig's values onto the request's scales, and choosing the closest
// installed font. No I/O; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cycfi::elements {

// Weight, slant and stretch on the request's scales (40 regular, 70 bold;
// 0 upright, 90 italic, 100 oblique; 50 normal).
struct font_traits {
   std::uint8_t weight = 40;
   std::uint8_t slant = 0;
   std::uint8_t stretch = 50;
};

// Splits at every comma as comma-terminated fields are read: "" gives none,
// a final comma adds no empty piece, two adjacent commas give an empty one.
// Each piece is trimmed (see trim_family).
std::vector<std::string> split_families(std::string const& families);

// Removes leading and trailing spaces and double quotes, and nothing else.
std::string trim_family(std::string const& name);

// fontconfig's "weight", "slant" and "width" on the request's scales; an
// absent value gives the regular one.
std::uint8_t map_weight(std::optional<int> fc_weight);
std::uint8_t map_slant(std::optional<int> fc_slant);
std::uint8_t map_stretch(std::optional<int> fc_width);

// The index of the candidate closest to the wanted traits, or -1 for none.
// Slant counts three times, stretch a quarter. The running best is kept as a
// truncated integer, so a later candidate must undercut it by a whole unit
// of that truncated value: after 2.5 (kept as 2), 2.25 loses.
int best_match(std::vector<font_traits> const& candidates, font_traits wanted);

}  // namespace cycfi::elements
