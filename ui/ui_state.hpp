// The user interface's process-wide objects: the page background colour,
// the one activity indicator and the one serial-number box. Built before
// main runs (the box: once, by the connection loop) and shared by every
// control page, so their state survives page rebuilds.
#pragma once

#include "elements/box.hpp"
#include "elements/input_box.hpp"
#include "elements/status_bar.hpp"
#include "elements/view.hpp"

#include <memory>
#include <utility>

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

// The serial-number box; empty until the dongle is first opened. Its text is
// read and changed on the UI thread only.
extern std::shared_ptr<input_box_pair> serial_input;

// A new element filled with the background colour.
el::element_ptr background_layer();

// UI thread: makes page the view's whole content over the background,
// removing whatever the view showed before (popups and dialogs included).
void replace_content_on_ui(el::view& view, el::element_ptr page);

// UI thread: shows a status page as replace_content_on_ui does, unless the
// view shows that very page already with nothing over it; then the screen
// would not change, and nothing is laid out or redrawn.
void show_status_page_on_ui(el::view& view, el::element_ptr const& page);

}  // namespace ui
