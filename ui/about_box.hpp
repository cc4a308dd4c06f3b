// The About box (the program's name, the maker's notice and the licences of
// the libraries it is built with) and the input-box builder that the
// control page and the server forms share.
#pragma once

#include "elements/element.hpp"
#include "elements/input_box.hpp"
#include "elements/view.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace viewers {

namespace el = cycfi::elements;

// A new About content each call: heading, maker's notice, and the licence
// text in a wrapped read-only box at least 600 wide that scrolls. Any
// thread.
el::element_ptr about_box();

// UI thread: the About dialog with its "OK" on view, as a popup. It sends
// nothing and needs no connection.
void show_about_box(el::view& view);

// An input box with its frame: the theme's text-box font at its own size
// and the option that keeps the caret in view. Any thread.
std::pair<el::element_ptr, el::input_box_ptr> input_with_text(std::string const& placeholder);

// A message in the theme's message-box size beside the open-hand icon.
el::element_ptr message_with_icon(std::string text);

}  // namespace viewers
