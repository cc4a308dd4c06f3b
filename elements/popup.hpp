// Popups: elements added over a view's content (menus, dialogs, message
// boxes). Opening is delayed: open_popup may be called on any thread; it
// posts to the view, and the view's own event loop adds the popup about
// 10 ms later, on the UI thread.
#pragma once

#include "elements/element.hpp"

#include <chrono>

namespace cycfi::elements {

class view;

// The delay between open_popup and the popup appearing.
constexpr std::chrono::milliseconds popup_delay{10};

// Adds popup on top of v's content about 10 ms later. Any thread.
void open_popup(element_ptr popup, view& v);

// Removes popup from v at once (nothing happens if it is not there). UI
// thread.
void close_popup(element_ptr const& popup, view& v);

}  // namespace cycfi::elements
