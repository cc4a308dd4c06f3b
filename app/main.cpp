// The program's entry point: the start-up modes of the self-update, the main
// window and its view, the update check and the connection loop on threads
// of their own, and the application loop on the main thread, which from then
// on is the UI thread.
#include "app/wiring.hpp"
#include "core/connloop.hpp"
#include "core/end_signals.hpp"
#include "core/settings_check.hpp"
#include "core/startup_modes.hpp"
#include "core/update_file.hpp"
#include "elements/dialog.hpp"
#include "elements/popup.hpp"
#include "elements/theme.hpp"
#include "elements/view.hpp"
#include "host/app.hpp"
#include "host/window.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"
#include "ui/ui_state.hpp"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <thread>

namespace el = cycfi::elements;

namespace {

// The application loop; main thread. Its stop is the one call into it from
// other threads (the update check's hand-over).
std::shared_ptr<el::app> the_app;

void stop_app() { the_app->stop(); }

// After a failed hand-over the window shows this alert alone; its "OK" ends
// the program.
void show_update_failed(el::view_ptr const& view)
{
   view->content(ui::background_layer());
   auto content = ui::message_content(update_failed_text(), el::icons::attention);
   el::open_popup(el::dialog1(*view, content, stop_app), *view);
}

}  // namespace

int main(int argc, char** argv)
{
   // The program's own path, before another instance's update or a package
   // upgrade can replace the file: an update goes there.
   remember_own_exe_path();
   // Settings that cannot work end the program before any window or
   // connection. The temporary copy of a hand-over is spared: it connects to
   // nothing, and refusing there would leave the update half done after the
   // old program (which may not have checked) has already stopped. The
   // installed copy it starts in mode "d" checks them like any start; when
   // it refuses, the temporary copy stays until the next download replaces it.
   if (!installing_copy(argc, argv) && !settings::settings_usable_at_start())
      return settings::refused_exit_status;
   // Before any other thread starts, so that every thread leaves the three
   // ending signals to the one that removes a part-written update first.
   handle_end_signals();

   // Typed text follows the user's locale (the keyboard's input method is
   // chosen for it), while numbers are read and written in the one form the
   // server and the number boxes expect, whatever the locale writes. Where the
   // environment names a locale this system lacks, "C" stays and the host
   // still delivers typed text as UTF-8.
   std::setlocale(LC_ALL, "");
   std::setlocale(LC_NUMERIC, "C");
   int mode = doUpdate(argc, argv);
   if (mode == update_result::hand_over_started)
      return 0;

   the_app = std::make_shared<el::app>(ui::main_window::app_name);
   el::window window(the_app->name(), ui::main_window::style, ui::main_window::bounds);
   auto view = std::make_shared<el::view>(window);

   if (mode <= update_result::hand_over_started) {
      wire_program(stop_app);
      start_update_check(view, true);
      std::thread(connloop, view).detach();
   } else {
      show_update_failed(view);
   }

   window.on_close = stop_app;
   the_app->run();

   // The worker threads may be anywhere (waiting on a dialog, inside a
   // session or a download): end the process without running static
   // destructors under them, which could crash it after the user closed the
   // window. A download under way leaves no part-written file behind.
   end_downloads();
   std::fflush(nullptr);
   _exit(0);
}
