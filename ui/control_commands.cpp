/*
 * Holds the control page's command buttons as two constant tables, each entry pairing a label with
 * its command, enable mask and colour. The page reads them through spans and relies on the order
 * of entries.
 */
#include "ui/control_commands.hpp"

#include "core/request_frame.hpp"

#include <array>

namespace controls {
namespace {

// Order decides the layout: even indexes fill the left column and odd ones the right, so these 12
// entries give six rows. Inserting one moves every later button to the other column.
constexpr std::array data_table = {
   command_button{"Read alarm data", command::read_alarm_data, flag_basic, colour_default},
   command_button{"Firmware update", command::firmware_update, flag_firmware, colour_default},
   command_button{"Read system config", command::read_system_config, flag_basic, colour_default},
   command_button{"Change power limit", command::change_power_limit, flag_basic, colour_default},
   command_button{"Grid profile download", command::grid_profile_download, flag_basic, colour_default},
   command_button{"Grid profile upload", command::grid_profile_upload, flag_basic, colour_default},
   command_button{"Firmware info", command::firmware_info, flag_basic, colour_default},
   command_button{"Run data", command::run_data, flag_basic, colour_default},
   command_button{"Set energy", command::set_energy, flag_basic, colour_default},
   command_button{"Device info", command::device_info, flag_basic, colour_default},
   command_button{"Update dongle", command::update_dongle, flag_dongle, colour_default},
   command_button{"Update dongle BL", command::update_dongle_bootloader, flag_dongle_bl, colour_default},
};

// control_group picks these by position: 0 on, 1 off, 2 restart.
constexpr std::array power_table = {
   command_button{"Turn on", command::turn_on, flag_basic, colour_turn_on},
   command_button{"Turn off", command::turn_off, flag_basic, colour_turn_off},
   command_button{"Restart", command::restart, flag_basic, colour_restart},
};

}  // namespace

// The tables have static storage, so the spans stay valid for the whole run.
std::span<command_button const> data_buttons() { return data_table; }
std::span<command_button const> power_buttons() { return power_table; }

}  // namespace controls
