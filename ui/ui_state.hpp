// The user interface's process-wide state, owned by the UI thread: the page
// background colour, the one activity indicator, the one serial-number box,
// the known ids and the inverters the server reported. Built before main
// runs (the box: once, by the connection loop) and shared by every control
// page, so their state survives page rebuilds. Other threads reach them
// only by posting to the view. The status page last built is kept privately
// by post_status_page.
#pragma once

#include "elements/box.hpp"
#include "elements/input_box.hpp"
#include "elements/status_bar.hpp"
#include "elements/view_fwd.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

namespace el = cycfi::elements;

// Its colour is the background of every page and window.
extern el::box_element background_box;

using busy_bar_element =
   el::basic_status_bar<el::rbox_element, el::rbox_element, el::busy_bar_base>;

// The activity indicator of message 4. UI thread only once on screen.
extern std::shared_ptr<busy_bar_element> const busy_bar;

// What the input-box builder returns: the display element to place and the
// box that holds the text.
using input_box_pair = std::pair<el::element_ptr, el::input_box_ptr>;

// The serial-number box; empty until the dongle is first opened (built on
// the connection thread before the first session, so before any page can
// place it). Its text is read and changed on the UI thread only.
extern std::shared_ptr<input_box_pair> serial_input;

// Concatenated 6-byte ids of the inverters the server knows (message 11).
// UI thread only: the connection thread posts its changes.
extern std::vector<std::uint8_t> known_ids;

// The inverters message 12 reported for the selector: display texts in
// arrival order, no repeats, and display text to row label (keys are
// exactly inverter_list). UI thread only: the connection thread posts its
// changes.
extern std::vector<std::string> inverter_list;
extern std::unordered_map<std::string, std::string> inverter_names;

// A new element filled with the background colour.
el::element_ptr background_layer();

// UI thread: makes page the view's whole content over the background,
// removing whatever the view showed before (popups and dialogs included).
void replace_content_on_ui(el::view& view, el::element_ptr page);

// UI thread: shows a status page as replace_content_on_ui does, unless the
// view shows that very page already with nothing over it; then the screen
// would not change, and nothing is laid out or redrawn.
void show_status_page_on_ui(el::view& view, el::element_ptr const& page);

// Connection thread, with ui_mutex held: posts a status page with the text.
// The page is built anew only when the text changes, and the view shows it
// again only when something else has replaced it.
void post_status_page(el::view_ptr const& view, std::string const& text);

}  // namespace ui
