// The two power-limit boxes of the control page: a percentage box that keeps
// a whole percentage from 0 to 100, the label "%" and a "Set" button. "Set"
// and Enter send the percentage times ten as request 13 or 17.
#pragma once

#include "elements/element.hpp"

#include <cstdint>
#include <string>

namespace el = cycfi::elements;

// UI thread. The box starts at "100"; only "Set" follows set_enabled, the
// percentage box (and so its Enter) always works.
el::element_ptr make_power_limit_box(std::string title, std::uint8_t command, bool set_enabled);
