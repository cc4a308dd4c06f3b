#include "ui/worker_dialogs.hpp"

#include "core/shared_flags.hpp"
#include "elements/align.hpp"
#include "elements/canvas.hpp"
#include "elements/dialog.hpp"
#include "elements/icon.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "ui/status_texts.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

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
      view, message_content(text, el::icons::question),
      [exchange] { exchange->give(1); }, [exchange] { exchange->give(0); });
   show_dialog(view, std::move(dialog));
}

void make_alert_exchange(el::view& view, std::string const& text,
                         std::shared_ptr<answer_exchange> exchange)
{
   auto dialog = el::dialog1(view, message_content(text, el::icons::info),
                             [exchange] { exchange->give(1); });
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

void make_alert_lock(el::view& view, std::string const& text,
                     std::counting_semaphore<1>& done)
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
   auto text = controls::status_text(code);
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
