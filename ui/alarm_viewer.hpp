// Server message 6: a list of alarms shown in an "Alarm-Viewer" window of
// its own. Alarm windows have no id and are never updated.
#pragma once

#include "elements/element.hpp"
#include "elements/view.hpp"
#include "ui/alarm_viewer_json.hpp"

#include <cstdint>
#include <vector>

namespace viewers {

namespace el = cycfi::elements;

// Connection thread: reads the alarms, builds the list and posts the
// opening of its window through view (the main view). A payload that does
// not parse, or whose root is no array, opens nothing.
void alarm_viewer(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread (the elements are new): the scrolling list's subject, rows
// composed only when they show.
el::element_ptr make_alarm_list(std::vector<alarm_row> rows);

// UI thread, called by the list: start, end and message side by side.
el::element_ptr compose_alarm_row(std::vector<alarm_row> const& rows, std::size_t index);

// UI thread: a new "Alarm-Viewer" window showing the list.
void open_alarm_viewer(el::element_ptr list);

}  // namespace viewers
