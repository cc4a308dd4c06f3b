#include "ui/control_commands.hpp"

#include <array>

namespace controls {
namespace {

constexpr std::array data_table = {
   command_button{"Read alarm data", 8, flag_basic, colour_default},
   command_button{"Firmware update", 9, flag_firmware, colour_default},
   command_button{"Read system config", 6, flag_basic, colour_default},
   command_button{"Change power limit", 10, flag_basic, colour_default},
   command_button{"Grid profile download", 4, flag_basic, colour_default},
   command_button{"Grid profile upload", 11, flag_basic, colour_default},
   command_button{"Firmware info", 12, flag_basic, colour_default},
   command_button{"Run data", 14, flag_basic, colour_default},
   command_button{"Set energy", 15, flag_basic, colour_default},
   command_button{"Device info", 18, flag_basic, colour_default},
   command_button{"Update dongle", 252, flag_dongle, colour_default},
   command_button{"Update dongle BL", 250, flag_dongle_bl, colour_default},
};

constexpr std::array power_table = {
   command_button{"Turn on", 1, flag_basic, colour_turn_on},
   command_button{"Turn off", 2, flag_basic, colour_turn_off},
   command_button{"Restart", 3, flag_basic, colour_restart},
};

// The two "Set" buttons are listed once per box so that a test can count them.
constexpr std::array other_table = {
   flagged_control{"serial-number box", flag_basic},
   flagged_control{"Apply", flag_basic},
   flagged_control{"Search", flag_search},
   flagged_control{"Set (active)", flag_basic},
   flagged_control{"Set (reactive)", flag_basic},
   flagged_control{"drop-down", always_enabled},
   flagged_control{"active percentage box", always_enabled},
   flagged_control{"reactive percentage box", always_enabled},
   flagged_control{"Open Website", always_enabled},
   flagged_control{"Check for updates", always_enabled},
   flagged_control{"About", always_enabled},
   flagged_control{"E-Mail support", always_enabled},
};

}  // namespace

std::span<command_button const> data_buttons() { return data_table; }
std::span<command_button const> power_buttons() { return power_table; }
std::span<flagged_control const> other_flagged_controls() { return other_table; }

}  // namespace controls
