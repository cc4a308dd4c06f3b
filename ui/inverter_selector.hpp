// The inverter selector: the dialog "Select the inverter you want to
// control" over the inverters that message 12 reported. "OK" submits the
// chosen one like a typed serial number, "Cancel" does not; both empty the
// list and stop the search (request 247 with 0). UI thread only.
#pragma once

#include "core/inverter_id.hpp"
#include "elements/view.hpp"

#include <string>

namespace el = cycfi::elements;

constexpr char const selector_prompt[] = "Select the inverter you want to control";

// Message 12 with fewer than 6 bytes: opens a selector dialog.
void open_inverter_selector(el::view_ptr const& view);

// Message 12 with an id and its name: lists it unless listed already.
void add_inverter(el::view_ptr const& view, inverter_id const& id, std::string const& name);

// The end of a session: empties the list and drops its rows, so that an
// open dialog shows "Searching..." with nothing selected.
void clear_inverter_entries();
