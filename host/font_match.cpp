#include "host/font_match.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace cycfi::elements {

namespace {

// One piece of the weight mapping: fontconfig weights from `from` on (for
// `span` units) go linearly from `low` to `high` on the request's scale.
struct weight_piece {
   int from;
   int span;
   int low;
   int high;
};

constexpr std::array<weight_piece, 9> weight_pieces = {{
   {0, 40, 10, 20},     // thin .. extra light
   {40, 10, 20, 30},    // extra light .. light
   {50, 30, 30, 40},    // light .. book
   {80, 20, 40, 50},    // regular .. medium
   {100, 80, 50, 60},   // medium .. demibold
   {180, 20, 60, 70},   // demibold .. bold
   {200, 5, 70, 80},    // bold .. extra bold
   {205, 5, 80, 90},    // extra bold .. black
   {210, 10, 90, 100},  // black .. extra black
}};

constexpr int max_fc_weight = 220;

}  // namespace

std::string trim_family(std::string const& name)
{
   auto is_trimmed = [](char c) { return c == ' ' || c == '"'; };
   auto first = std::find_if_not(name.begin(), name.end(), is_trimmed);
   auto last = std::find_if_not(name.rbegin(), name.rend(), is_trimmed).base();
   return first < last ? std::string(first, last) : std::string();
}

std::vector<std::string> split_families(std::string const& families)
{
   std::vector<std::string> pieces;
   std::istringstream in(families);
   std::string piece;
   while (std::getline(in, piece, ','))
      pieces.push_back(trim_family(piece));
   return pieces;
}

std::uint8_t map_weight(std::optional<int> fc_weight)
{
   if (!fc_weight)
      return 40;
   int w = std::clamp(*fc_weight, 0, max_fc_weight);
   // The last piece whose range starts at or below w.
   auto piece = weight_pieces.front();
   for (auto const& p : weight_pieces)
      if (w >= p.from)
         piece = p;
   double f = static_cast<double>(w - piece.from) / piece.span;
   return static_cast<std::uint8_t>(piece.low * (1 - f) + piece.high * f);
}

std::uint8_t map_slant(std::optional<int> fc_slant)
{
   if (!fc_slant)
      return 0;
   return static_cast<std::uint8_t>(std::clamp(*fc_slant * 100 / 110, 0, 255));
}

std::uint8_t map_stretch(std::optional<int> fc_width)
{
   if (!fc_width)
      return 50;
   return static_cast<std::uint8_t>(std::clamp(*fc_width / 2, 0, 255));
}

int best_match(std::vector<font_traits> const& candidates, font_traits wanted)
{
   int best = 10000;  // kept truncated, as the scores it is compared with are not
   int chosen = -1;
   for (std::size_t i = 0; i < candidates.size(); ++i) {
      auto const& c = candidates[i];
      double score = 3.0 * std::abs(double(wanted.slant) - c.slant) +
                     std::abs(double(wanted.weight) - c.weight) +
                     0.25 * std::abs(double(wanted.stretch) - c.stretch);
      if (static_cast<double>(best) > score) {
         chosen = static_cast<int>(i);
         best = static_cast<int>(score);
      }
   }
   return chosen;
}

}  // namespace cycfi::elements
