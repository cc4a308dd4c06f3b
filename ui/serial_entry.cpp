/*
 * Typed text and picks both end in apply_serial, which sends the parsed id or opens the alert.
 * ensure_serial_input has to run first, because installing the handlers and submitting a pick
 * dereference serial_input directly.
 */
#include "ui/serial_entry.hpp"

#include "core/inverter_id.hpp"
#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "ui/ui_state.hpp"
#include "ui/worker_dialogs.hpp"

void ensure_serial_input()
{
   if (!serial_input)
      serial_input = std::make_shared<input_box_pair>(el::input_box(""));
}

void install_serial_handlers(el::view_ptr const& view)
{
   auto const& box = serial_input->second;
   // The box outlives every page; it holds itself only weakly.
   std::weak_ptr<el::basic_input_box> weak = box;
   // The handler shares ownership of view, so the box keeps that view alive until a later install
   // replaces the handler.
   box->on_enter = [view](std::string_view text) {
      apply_serial(view, text);
      return true;
   };
   box->on_text = [weak](std::string_view text) {
      if (auto b = weak.lock())
         b->set_text(filter_serial_text(text));
   };
}

void apply_serial(el::view_ptr const& view, std::string_view text)
{
   // The text ends at a NUL, as a C string would.
   text = text.substr(0, text.find('\0'));
   if (auto id = parse_typed_id(text))
      send_request_id(command::select_inverter, id->data());
   else
      make_alert(view, invalid_serial_text);
}

void submit_pick(el::view_ptr const& view, std::string_view picked)
{
   auto const& box = serial_input->second;
   box->set_text(filter_serial_text(picked));
   // Submits the box's text rather than picked, so what is parsed is what the filter let through.
   apply_serial(view, box->get_text());
}

void clear_serial_input()
{
   if (serial_input)
      serial_input->second->set_text("");
}
