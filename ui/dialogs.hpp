// The program's dialogs: the ones worker threads ask for and wait on, the
// server's selection (message 5) and form (message 8) dialogs, and the About
// box, with the message contents and input box they share.
#pragma once

#include "elements/color.hpp"
#include "elements/element.hpp"
#include "elements/input_box.hpp"
#include "elements/view_fwd.hpp"
#include "ui/message_readers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <utility>

namespace ui {

namespace el = cycfi::elements;

// Dialogs that threads other than the UI thread ask for. A worker takes
// ui_mutex, posts the dialog to the view and sleeps until a button has
// stored the answer, so nothing replaces the view's content while the user
// has not answered. make_alert only hands a box to the view and returns.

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
void make_alert_lock(el::view& view, std::string const& text, std::counting_semaphore<1>& done);

// Connection thread: the text of status code 0 to 7 (message 2), unless a
// status dialog is still showing; other codes show nothing.
void show_server_msg(el::view_ptr const& view, std::uint16_t code);

// Server message 5: the server asks the user to choose one of its options.
// "OK" answers with the low 8 bits of the chosen option's id, after a
// confirmation when the server sent one; "Cancel" answers nothing.

// Connection thread: reads the message and hands its dialog to the view's
// popup opening. A message that cannot be read shows nothing.
void power_selector(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread (the elements are new): the dialog for a request, ready for
// the popup opening on view.
el::element_ptr make_selection_dialog(selection_request request, el::view_ptr const& view);

// A server dialog's text: wrapped at the theme's message width, as tall as
// it needs (at least the theme's message height), 20 pixels from the left.
el::element_ptr server_text(std::string text);

// The colour of the server dialogs' "OK" buttons.
constexpr el::color server_ok_colour = {0.0f, 0.0f, 1.0f, 0.4f};

// Server message 8: a form of questions, one dialog each, shown one after
// the other. The last "OK" sends every answer in one request whose command
// byte the server chose; "Cancel" anywhere abandons the form.

// Connection thread: reads the form and hands its first question's dialog
// to the view's popup opening, and keeps the form's "OK" action as the
// newest form's. A message that cannot be read shows nothing and leaves the
// newest form's action as it was.
void request_input(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread: starts a form on view and returns its "OK" action (what
// request_input stores) after handing the first dialog to the view.
std::function<void()> start_form(form_request form, el::view_ptr const& view);

// The About box (the program's name, the maker's notice and the licences of
// the libraries it is built with) and the input-box builder that the
// control page and the server forms share.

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

}  // namespace ui
