#include "ui/form_dialog.hpp"

#include "core/senders.hpp"
#include "elements/dialog.hpp"
#include "elements/input_box.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "ui/about_box.hpp"
#include "ui/selection_dialog.hpp"
#include "ui/worker_dialogs.hpp"

#include <deque>
#include <memory>
#include <string>

namespace viewers {

namespace {

// The "OK" action of the newest form that opened a dialog. Connection
// thread only.
std::function<void()> request_input_ok;

// One form under way, shared by its dialogs and its "OK" action.
struct form_state {
   std::deque<form_question> remaining;  // the first is on screen
   std::vector<form_answer> answers;
   std::pair<el::element_ptr, el::input_box_ptr> box;  // every dialog of the form shows this one box
   std::weak_ptr<el::view> view;
   std::uint8_t command = 0;
};

using state_ptr = std::shared_ptr<form_state>;

void run_ok(state_ptr const& state);

// The box's filter for the question on screen. The box is held weakly:
// the box owns its filter.
void install_filter(form_state& state, bool number)
{
   std::weak_ptr<el::basic_input_box> weak_box = state.box.second;
   if (number)
      state.box.second->on_text = [weak_box](std::string_view text) {
         if (auto box = weak_box.lock())
            box->set_text(filter_decimal_text(text));
      };
   else
      state.box.second->on_text = [weak_box](std::string_view text) {
         if (auto box = weak_box.lock())
            if (auto cut = filter_answer_text(text))
               box->set_text(*cut);
      };
}

// Hands the dialog of the first remaining question to the view.
void show_question(state_ptr const& state)
{
   auto view = state->view.lock();
   if (!view)
      return;
   auto const& question = state->remaining.front();
   install_filter(*state, question.number);

   auto width = el::get_theme().message_textbox_size.x;
   auto content = el::share(el::vtile(
      server_text(question.text),
      el::margin_left(20, el::hsize(width, el::hold(state->box.first)))));
   auto dialog = el::dialog2(*view, content, [state] { run_ok(state); }, [] {}, "OK", "Cancel",
                             server_ok_colour);
   // Enter in the box answers like "OK". Held weakly: the box outlives
   // the dialog and owns this handler.
   std::weak_ptr<form_state> weak_state = state;
   std::weak_ptr<el::element> weak_dialog = dialog;
   state->box.second->on_enter = [weak_state, weak_dialog](std::string_view) {
      auto state = weak_state.lock();
      auto dialog = weak_dialog.lock();
      auto view = state ? state->view.lock() : nullptr;
      if (!state || !dialog || !view || !view->is_shown(dialog))
         return false;
      run_ok(state);
      el::close_popup(dialog, *view);
      return true;
   };
   el::open_popup(dialog, *view);
}

// The form's "OK": takes the answer on screen, then asks the next question
// or sends every answer.
void run_ok(state_ptr const& state)
{
   if (state->remaining.empty())
      return;
   bool number = state->remaining.front().number;
   state->remaining.pop_front();
   state->answers.push_back({number, state->box.second->get_text()});

   if (!state->remaining.empty()) {
      state->box.second->set_text("");
      show_question(state);
      return;
   }

   auto encoded = encode_form_answers(state->answers);
   if (encoded.status == form_encoding_status::ok) {
      send_request(state->command, encoded.payload.data(),
                   static_cast<std::uint16_t>(encoded.payload.size()));
      return;
   }
   // A number that does not fit its field, or answers too long for one
   // request, would reach the server as something else: refuse the form
   // and say why. A number answer without a number abandons it silently.
   auto why = form_refusal_text(encoded.status);
   if (auto view = state->view.lock(); view && !why.empty())
      make_alert(view, std::string(why));
}

}  // namespace

std::function<void()> start_form(form_request form, el::view_ptr const& view)
{
   auto state = std::make_shared<form_state>();
   state->remaining.assign(form.questions.begin(), form.questions.end());
   state->box = input_with_text("");
   state->view = view;
   state->command = form.answer_command;
   show_question(state);
   return [state] { run_ok(state); };
}

void request_input(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view)
{
   auto form = read_form_message(payload, length);
   if (!form)
      return;
   request_input_ok = start_form(std::move(*form), view);
}

}  // namespace viewers
