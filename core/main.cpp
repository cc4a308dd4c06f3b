// The program's entry point, for now without a window: the connection loop
// runs on its own thread and the main thread runs the work it posts to a
// headless view, which shows its pages as lines on standard output.
#include <cstdio>
#include <memory>
#include <thread>

#include "core/connloop.hpp"
#include "core/headless_view.hpp"

namespace {

void show_line(char const* text)
{
   std::printf("%s\n", text);
   std::fflush(stdout);
}

// Without a window there is no one to ask: each question is shown and
// answered "Cancel", each error is shown and confirmed.
void install_headless_hooks()
{
   auto& hooks = loop_hooks<headless_view>;
   hooks.post_status_page = [](std::shared_ptr<headless_view> const& view, char const* text) {
      view->post([text] { show_line(text); });
   };
   hooks.ask_yes_no = [](std::shared_ptr<headless_view> const& view, char const* text) {
      std::lock_guard lock(ui_mutex);
      std::binary_semaphore answered{0};
      view->post([text, &answered] {
         show_line(text);
         answered.release();
      });
      answered.acquire();
      return 0;
   };
   hooks.error_dialog_on_ui = [](std::shared_ptr<headless_view> const&, char const* text,
                                 std::counting_semaphore<1>& done) {
      show_line(text);
      done.release();
   };
}

}  // namespace

int main(int, char**)
{
   // The start-up modes of the self-update hand-over (doUpdate) are decided
   // here, before anything else, and the silent update check (updatecheck)
   // starts beside the connection loop below.
   install_headless_hooks();
   auto view = std::make_shared<headless_view>();
   std::thread(connloop, view).detach();
   view->run();
   return 0;
}
