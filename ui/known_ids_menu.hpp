// The drop-down beside the serial-number box: lists known_ids (message 11)
// each time it opens; a pick goes into the box and is submitted at once.
#pragma once

#include "elements/menu.hpp"
#include "elements/view.hpp"

#include <memory>

namespace el = cycfi::elements;

// UI thread. Never disabled.
std::shared_ptr<el::basic_button_menu> make_known_ids_button(el::view_ptr const& view);
