#include "ui/selection_dialog.hpp"

#include "core/senders.hpp"
#include "elements/align.hpp"
#include "elements/dialog.hpp"
#include "elements/margin.hpp"
#include "elements/menu.hpp"
#include "elements/popup.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "ui/worker_dialogs.hpp"

#include <memory>
#include <string>

namespace viewers {

el::element_ptr server_text(std::string text)
{
   // The theme's message size, taller for a text that needs more lines.
   auto size = message_text_size(text);
   return el::share(el::margin_left(20, el::fixed_size(size, el::static_text_box(std::move(text)))));
}

namespace {

// What "OK" sends: one byte, the choice, with the server's command byte.
struct answer {
   std::uint8_t command;
   std::shared_ptr<std::uint8_t> choice;

   void send() const { send_request_u8(command, choice.get()); }
};

// UI thread: the confirmation that "OK" asks for before sending.
void confirm(answer const& reply, std::string const& question, el::view_ptr const& view)
{
   auto content = message_content(question, el::icons::info);
   auto dialog = el::dialog2(*view, content, [reply] { reply.send(); }, [] {});
   el::open_popup(dialog, *view);
}

}  // namespace

el::element_ptr make_selection_dialog(selection_request request, el::view_ptr const& view)
{
   answer reply{request.answer_command, std::make_shared<std::uint8_t>(
                                           request.answer_for(request.labels.front()))};

   auto ids = std::make_shared<selection_request const>(std::move(request));
   auto menu = el::selection_menu(
      [ids, choice = reply.choice](std::string_view label) {
         *choice = ids->answer_for(std::string(label));
      },
      ids->labels);

   auto content = el::share(el::vtile(server_text(ids->text),
                                      el::margin(el::rect{20, 10, 0, 0}, el::halign(0.0f, menu))));

   // The view is held weakly: the dialog lives on the view's popups.
   std::weak_ptr<el::view> weak_view = view;
   auto on_ok = [reply, confirmation = ids->confirmation, weak_view] {
      if (confirmation.empty()) {
         reply.send();
         return;
      }
      if (auto v = weak_view.lock())
         confirm(reply, confirmation, v);
   };
   return el::dialog2(*view, content, on_ok, [] {}, "OK", "Cancel", server_ok_colour);
}

void power_selector(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view)
{
   auto request = read_selection_message(payload, length);
   if (!request)
      return;
   el::open_popup(make_selection_dialog(std::move(*request), view), *view);
}

}  // namespace viewers
