// Secondary top-level windows beside the main window: the table viewers,
// each registered under a random window id that its "Refresh" button sends
// and that later table messages name, and the keeping of their window
// objects until the host has finished closing them. UI thread only.
#pragma once

#include "elements/element.hpp"
#include "elements/view.hpp"
#include "host/window.hpp"
#include "ui/main_window.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace viewers {

namespace el = cycfi::elements;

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

}  // namespace viewers
