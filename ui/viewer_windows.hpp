// The viewer windows beside the main window: the table viewers of server
// message 3 (registered under a window id that later tables name) and the
// alarm viewers of message 6, the windows' opening and keeping, and the
// layout helper of their rows.
#pragma once

#include "elements/element.hpp"
#include "elements/view_fwd.hpp"
#include "host/window.hpp"
#include "ui/main_window.hpp"
#include "ui/message_readers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

namespace el = cycfi::elements;

// Secondary top-level windows beside the main window: the table viewers,
// each registered under a random window id that its "Refresh" button sends
// and that later table messages name, and the keeping of their window
// objects until the host has finished closing them. UI thread only.

// Open table-viewer windows: window id (never 0) to the window's view. The
// map holds the only lasting reference to each view; a window's entry
// leaves when the user closes it, and nothing else clears the map, so
// viewer windows outlive the session that opened them.
extern std::unordered_map<int, el::view_ptr> viewer_windows;

// The place and size every viewer window is created with (the main
// window's): left, top, width, height.
constexpr el::rect viewer_window_bounds = main_window::bounds;

// Opens a window titled title with a view on it. The window object is kept
// by this module until the window is closed; on_closed runs from the
// window's close (after which the view is no longer used by the host).
struct viewer_window {
   el::window& window;
   el::view_ptr view;
};
viewer_window open_viewer_window(std::string const& title, std::function<void()> on_closed);

// Number of viewer window objects alive (open, or closed and not yet
// released). Tests.
std::size_t viewer_window_objects();

// A fresh window id: (a << 16) ^ b of two draws of the generator, redrawn
// while it is 0 or taken.
int choose_window_id(std::function<int()> const& draw,
                     std::unordered_map<int, el::view_ptr> const& taken);

// Opens and registers one table-viewer window. content is the table (a
// vertical tile of section groups), shared with its builder; with refresh
// the window gets a "Refresh" button sending command byte code.
void open_table_window(std::string const& title, el::element_ptr content, bool refresh,
                       std::uint8_t code);

// A "Refresh" button whose click sends the refresh request: command byte
// code with window_id as four little-endian bytes.
el::element_ptr make_refresh_button(std::uint8_t code, int window_id);

// The table screen: content in a vertical scroller, and under it the button
// row when button is not null. Any thread (the elements are new).
el::element_ptr make_table_screen(el::element_ptr content, el::element_ptr button);

// Sets the view's table screen over the background. UI thread.
void set_table_screen(el::view& view, el::element_ptr content, el::element_ptr button);

// The height of a new viewer window: the default screen's height less 10,
// or 600 when the screen cannot be measured. Measured once per run.
float viewer_window_height();

// Server message 3: a table shown in a viewer window of its own, or in
// place of the contents of the open viewer window the message names.

// Connection thread: reads the table, builds its contents and posts their
// showing to the UI thread through view (the main view). A payload that
// does not parse is dropped without notice.
void table_viewer(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread (the elements are new): the table's contents, one group per
// section, each group's rows composed only when its list shows them.
el::element_ptr make_table_content(std::vector<table_section_rows> const& sections);

// UI thread, called by a section's list: the row element of rows[index].
el::element_ptr compose_table_row(std::vector<table_row> const& rows, std::size_t index);

// UI thread: the open window's view gets new contents and a new button; its
// title, size and id stay.
void update_table_window(el::view& view, el::element_ptr content, el::element_ptr button);

// UI thread: what a table message does once it reaches the UI thread: an
// update of the open window it names, or a new window.
void show_table(table_message const& table, el::element_ptr content);

// Server message 6: a list of alarms shown in an "Alarm-Viewer" window of
// its own. Alarm windows have no id and are never updated.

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

}  // namespace ui
