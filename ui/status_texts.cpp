#include "ui/status_texts.hpp"

namespace controls {
namespace {

// Written for the person at the panel: what happened and what to do next.
constexpr std::array<std::string_view, status_code_count> texts = {
   "Command accepted.",
   "The inverter did not answer. Please try again.",
   "Please wait a moment.",
   "Command not supported.",
   "No inverter is selected. Enter its serial number first.",
   "The inverter rejected the command. Please check that it is online and "
   "allows remote changes.",
   "The connection to the inverter was lost. Move the dongle closer and "
   "then try the command again.",
   "The inverter is busy, please wait.",
};

}  // namespace

std::string_view status_text(std::uint16_t code)
{
   if (code >= texts.size())
      return {};
   return texts[code];
}

}  // namespace controls
