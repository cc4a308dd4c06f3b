// The worker dialogs, the server's selection and form dialogs, and the
// About box.
#include "ui/dialogs.hpp"

#include "core/senders.hpp"
#include "core/settings.hpp"
#include "core/shared_flags.hpp"
#include "elements/align.hpp"
#include "elements/canvas.hpp"
#include "elements/dialog.hpp"
#include "elements/icon.hpp"
#include "elements/input_box.hpp"
#include "elements/label.hpp"
#include "elements/margin.hpp"
#include "elements/menu.hpp"
#include "elements/popup.hpp"
#include "elements/scroller.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"
#include "ui/control_rules.hpp"
#include "ui/licence.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace ui {

namespace {

constexpr char const updater_error_text[] = "An error occurred in the updater process.";

// What a worker waits on. The dialog shares it, so a late press can never
// reach a worker's stack that is gone, and a second press releases nothing.
struct answer_exchange {
   std::binary_semaphore done{0};
   std::atomic<int> answer{0};
   std::atomic<bool> answered{false};

   void give(int value)
   {
      if (answered.exchange(true))
         return;
      answer.store(value);
      done.release();
   }
};

// UI thread: shows the dialog at once, over whatever the view shows.
void show_dialog(el::view& view, el::element_ptr dialog)
{
   view.add(std::move(dialog));
   view.refresh();
}

void make_alert_confirm_lock(el::view& view, std::string const& text,
                             std::shared_ptr<answer_exchange> exchange)
{
   auto dialog = el::dialog2(
      view, message_content(text, el::icons::question), [exchange] { exchange->give(1); },
      [exchange] { exchange->give(0); });
   show_dialog(view, std::move(dialog));
}

void make_alert_exchange(el::view& view, std::string const& text,
                         std::shared_ptr<answer_exchange> exchange)
{
   auto dialog =
      el::dialog1(view, message_content(text, el::icons::info), [exchange] { exchange->give(1); });
   show_dialog(view, std::move(dialog));
}

}  // namespace

el::extent message_text_size(std::string const& text)
{
   // The theme's size, made taller where a long message (the permission
   // question names a whole web address) would otherwise be cut off.
   auto const& theme = el::get_theme();
   el::extent size = theme.message_textbox_size;
   el::font font(theme.text_box_font);
   auto lines = el::wrap_text(font, text, size.x);
   float line_height = std::ceil(el::measure_text(font, "").line_height());
   size.y = std::max(size.y, line_height * static_cast<float>(lines.size()));
   return size;
}

el::element_ptr message_content(std::string text, std::uint32_t icon_code)
{
   auto size = message_text_size(text);
   return el::share(el::htile(
      el::valign(0.0f, el::icon(icon_code, 2.5f)),
      el::margin_left(20.0f, el::fixed_size(size, el::static_text_box(std::move(text))))));
}

int ask_yes_no(el::view_ptr const& view, std::string const& text)
{
   std::lock_guard lock(ui_mutex);
   auto exchange = std::make_shared<answer_exchange>();
   view->post([view, text, exchange] { make_alert_confirm_lock(*view, text, exchange); });
   exchange->done.acquire();
   return exchange->answer.load();
}

void error_dialog(el::view_ptr const& view, std::string const& text)
{
   std::lock_guard lock(ui_mutex);
   auto exchange = std::make_shared<answer_exchange>();
   view->post([view, text, exchange] { make_alert_exchange(*view, text, exchange); });
   exchange->done.acquire();
}

int updater_error(el::view_ptr const& view, bool silent)
{
   if (!silent)
      error_dialog(view, updater_error_text);
   return 1;
}

void make_alert(el::view_ptr const& view, std::string const& text)
{
   auto dialog = el::dialog1(*view, message_content(text, el::icons::info), [] {});
   el::open_popup(std::move(dialog), *view);
}

void make_alert_lock(el::view& view, std::string const& text, std::counting_semaphore<1>& done)
{
   // The caller waits on done while holding ui_mutex, so it outlives the
   // dialog's one press; the flag keeps a second press from releasing twice.
   auto pressed = std::make_shared<std::atomic<bool>>(false);
   auto dialog = el::dialog1(view, message_content(text, el::icons::info), [&done, pressed] {
      if (!pressed->exchange(true))
         done.release();
   });
   show_dialog(view, std::move(dialog));
}

void show_server_msg(el::view_ptr const& view, std::uint16_t code)
{
   auto text = status_text(code);
   if (text.empty())
      return;
   if (server_msg_shown.exchange(true))
      return;
   view->post([view, text = std::string(text)] {
      auto dialog = el::dialog1(*view, message_content(text, el::icons::info),
                                [] { server_msg_shown.store(false); });
      show_dialog(*view, std::move(dialog));
   });
}

el::element_ptr server_text(std::string text)
{
   // The theme's message size, taller for a text that needs more lines.
   auto size = message_text_size(text);
   return el::share(
      el::margin_left(20, el::fixed_size(size, el::static_text_box(std::move(text)))));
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
   auto dialog = el::dialog2(
      *view, content, [reply] { reply.send(); }, [] {});
   el::open_popup(dialog, *view);
}

}  // namespace

el::element_ptr make_selection_dialog(selection_request request, el::view_ptr const& view)
{
   answer reply{request.answer_command,
                std::make_shared<std::uint8_t>(request.answer_for(request.labels.front()))};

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
   return el::dialog2(
      *view, content, on_ok, [] {}, "OK", "Cancel", server_ok_colour);
}

void power_selector(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view)
{
   auto request = read_selection_message(payload, length);
   if (!request)
      return;
   el::open_popup(make_selection_dialog(std::move(*request), view), *view);
}

namespace {

// The "OK" action of the newest form that opened a dialog. Connection
// thread only.
std::function<void()> request_input_ok;

// One form under way, shared by its dialogs and its "OK" action.
struct form_state {
   std::deque<form_question> remaining;  // the first is on screen
   std::vector<form_answer> answers;
   std::pair<el::element_ptr, el::input_box_ptr>
      box;  // every dialog of the form shows this one box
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
   auto content =
      el::share(el::vtile(server_text(question.text),
                          el::margin_left(20, el::hsize(width, el::hold(state->box.first)))));
   auto dialog = el::dialog2(
      *view, content, [state] { run_ok(state); }, [] {}, "OK", "Cancel", server_ok_colour);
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

namespace {

// The licence box's size: at least 600 wide (paragraphs wrap inside it) and
// a height that keeps the dialog inside the 500-pixel main window.
constexpr float licence_min_width = 600;
constexpr float licence_height = 250;

}  // namespace

el::element_ptr about_box()
{
   auto licences = el::basic_text_box(licence_text());
   licences.min_width = licence_min_width;
   return el::share(el::vtile(
      el::halign(0.5f, el::heading("About Zovik-Watt-Lane")),
      el::halign(0.5f, el::label(settings::copyright_notice())),
      el::margin_top(35, el::label("Zovik-Watt-Lane uses the following open-source libraries:")),
      el::margin_top(
         5, el::hmin_size(licence_min_width,
                          el::vsize(licence_height, el::vscroller(std::move(licences)))))));
}

void show_about_box(el::view& view)
{
   el::open_popup(el::dialog1(
                     view, about_box(), [] {}, "OK", server_ok_colour),
                  view);
}

std::pair<el::element_ptr, el::input_box_ptr> input_with_text(std::string const& placeholder)
{
   return el::input_box(placeholder, el::get_theme().text_box_font, 1.0f, 2);
}

el::element_ptr message_with_icon(std::string text)
{
   return el::share(
      el::htile(el::valign(0.0f, el::icon(el::icons::hand, 2.5f)),
                el::margin_left(20, el::fixed_size(el::get_theme().message_textbox_size,
                                                   el::static_text_box(std::move(text))))));
}

}  // namespace ui
