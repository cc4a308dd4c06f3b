// The program's entry point: the main window and its view, the connection
// loop on its own thread, and the application loop on the main thread, which
// from then on is the UI thread.
#include "core/connloop.hpp"
#include "elements/theme.hpp"
#include "elements/view.hpp"
#include "host/app.hpp"
#include "host/window.hpp"
#include "ui/about_box.hpp"
#include "ui/control_page.hpp"
#include "ui/ui_hooks.hpp"
#include "ui/viewer_windows_handlers.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace el = cycfi::elements;

namespace {

constexpr char const app_name[] = "Zovik-Watt-Lane";
constexpr int window_style = 15;
constexpr el::rect main_window_bounds = {20, 20, 660, 500};

// The theme's button padding, narrowed a little so that the control page's
// widest rows fit the 660-pixel window without clipping.
void use_program_theme()
{
   auto theme = el::get_theme();
   theme.button_margin = {7, 5, 7, 5};
   el::set_theme(theme);
}

}  // namespace

std::shared_ptr<el::app> the_app;

int main(int, char**)
{
   use_program_theme();
   the_app = std::make_shared<el::app>(app_name);
   el::window window(the_app->name(), window_style, main_window_bounds);
   auto view = std::make_shared<el::view>(window);

   install_connloop_hooks();
   loop_hooks<el::view>.message_handlers_for = [](el::view_ptr const& v) {
      auto handlers = controls_message_handlers(v);
      viewers::add_viewer_handlers(handlers, v);
      return handlers;
   };
   page_actions.open_about = [](el::view_ptr const& v) { viewers::show_about_box(*v); };
   std::thread(connloop, view).detach();

   window.on_close = [] { the_app->stop(); };
   the_app->run();

   // The worker threads may be anywhere (waiting on a dialog, inside a
   // session): end the process without running static destructors under
   // them, which could crash it after the user closed the window.
   std::fflush(nullptr);
   _exit(0);
}
