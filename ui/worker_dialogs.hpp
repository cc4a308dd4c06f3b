// Dialogs that threads other than the UI thread ask for. A worker takes
// ui_mutex, posts the dialog to the view and sleeps until a button has
// stored the answer, so nothing replaces the view's content while the user
// has not answered. make_alert only hands a box to the view and returns.
#pragma once

#include "elements/view.hpp"

#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>

namespace el = cycfi::elements;

// The size of a message's text: the theme's, or taller for a long message.
el::extent message_text_size(std::string const& text);

// The content of every message dialog: the icon beside the wrapped text.
el::element_ptr message_content(std::string text, std::uint32_t icon_code);

// Worker threads only: "OK" gives 1, "Cancel" 0. Blocks until answered.
int ask_yes_no(el::view_ptr const& view, std::string const& text);

// Worker threads only: a message with "OK"; returns after "OK".
void error_dialog(el::view_ptr const& view, std::string const& text);

// The update check's failure report: shows "An error occurred in the
// updater process." unless silent. Worker threads only; returns 1.
int updater_error(el::view_ptr const& view, bool silent);

// Any thread: a message with "OK", opened on the view shortly afterwards.
void make_alert(el::view_ptr const& view, std::string const& text);

// UI thread: a message with "OK" that releases done when pressed.
void make_alert_lock(el::view& view, std::string const& text,
                     std::counting_semaphore<1>& done);

// Connection thread: the text of status code 0 to 7 (message 2), unless a
// status dialog is still showing; other codes show nothing.
void show_server_msg(el::view_ptr const& view, std::uint16_t code);
