// The command tables, the percentage rule and the status texts.
#include "ui/control_rules.hpp"

#include "core/request_frame.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace ui {

namespace {

// The page places entries by even or odd position, so a row inserted in the middle moves every
// later button to the other column.
constexpr std::array data_table = {
   command_button{"Read alarm data", command::read_alarm_data, flag_basic, colour_default},
   command_button{"Firmware update", command::firmware_update, flag_firmware, colour_default},
   command_button{"Read system config", command::read_system_config, flag_basic, colour_default},
   command_button{"Change power limit", command::change_power_limit, flag_basic, colour_default},
   command_button{"Grid profile download", command::grid_profile_download, flag_basic,
                  colour_default},
   command_button{"Grid profile upload", command::grid_profile_upload, flag_basic, colour_default},
   command_button{"Firmware info", command::firmware_info, flag_basic, colour_default},
   command_button{"Run data", command::run_data, flag_basic, colour_default},
   command_button{"Set energy", command::set_energy, flag_basic, colour_default},
   command_button{"Device info", command::device_info, flag_basic, colour_default},
   command_button{"Update dongle", command::update_dongle, flag_dongle, colour_default},
   command_button{"Update dongle BL", command::update_dongle_bootloader, flag_dongle_bl,
                  colour_default},
};

constexpr std::array power_table = {
   command_button{"Turn on", command::turn_on, flag_basic, colour_turn_on},
   command_button{"Turn off", command::turn_off, flag_basic, colour_turn_off},
   command_button{"Restart", command::restart, flag_basic, colour_restart},
};

}  // namespace

// The span views a table with static storage, so callers may keep it for the whole run.
std::span<command_button const> data_buttons() { return data_table; }
std::span<command_button const> power_buttons() { return power_table; }

namespace {

// Bytes of a multi-byte character fail this test whether char is signed or not.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string filter_percent(std::string_view reported)
{
   std::string s(reported.substr(0, 3));
   // Cutting from the end until only digits remain leaves the leading run: "5a7" shrinks to "5a",
   // then "5", while "a12" ends up empty.
   while (!s.empty() && !std::all_of(s.begin(), s.end(), is_digit))
      s.pop_back();
   // std::stoi throws on an empty string, hence the guard; three digits at most cannot overflow
   // it. "250" becomes "100", while "007" stays as typed.
   if (!s.empty() && std::stoi(s) > 100)
      s = "100";
   return s;
}

std::optional<std::array<std::uint8_t, 2>> percent_payload(std::string_view text)
{
   unsigned n = 0;
   // Parsing stops at the first non-digit, so "12x" reads as 12; leading spaces or a minus sign
   // are not accepted.
   auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
   // Empty text and a number too large for unsigned both end here, whereas "0" is a valid answer.
   if (ec != std::errc() || end == text.data())
      return std::nullopt;
   // The filter keeps n at 100 or less; the low 16 bits are what goes out
   // should a larger number ever reach here.
   auto v = static_cast<std::uint16_t>(n * 10);
   // High byte first: "55" gives 550, which is 0x0226 and goes out as 0x02, 0x26.
   return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v >> 8),
                                      static_cast<std::uint8_t>(v & 0xFF)};
}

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
   // The code is unsigned, so this one check covers the range; show_server_msg opens no dialog for
   // the empty view.
   if (code >= texts.size())
      return {};
   // A text's position is its code, so reordering the table changes what each code shows.
   return texts[code];
}

}  // namespace ui
