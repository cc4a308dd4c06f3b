// The update check: looks for a newer build on the update host, asks the
// user, downloads and verifies it, stores it as the temporary copy and
// starts that copy in mode "u", then stops the application loop.
//
// The core knows nothing of the user interface: the questions, messages and
// the stop of the application go through hooks that `main` fills before it
// starts the first check.
#pragma once

#include "core/http_get.hpp"

#include <functional>
#include <string>

// The user interface as the check sees it, with the view already bound.
struct update_ui
{
   std::function<int(std::string const&)> ask_yes_no;    // 1 = "OK", 0 = "Cancel"; blocks
   std::function<void(std::string const&)> error_dialog; // returns after "OK"
   std::function<void(std::string const&)> make_alert;   // returns at once
   std::function<void()> stop_app;                       // ends the application loop
};

// The hooks for a view pointer type, as the user interface provides them:
// the worker-thread dialogs, the one-button alert and the stop of the
// application. Filled by `main` before any check starts, then only read.
template <class ViewPtr>
struct update_view_hooks
{
   std::function<int(ViewPtr const&, std::string const&)> ask_yes_no;
   std::function<void(ViewPtr const&, std::string const&)> error_dialog;
   std::function<void(ViewPtr const&, std::string const&)> make_alert;
   std::function<void()> stop_app;
};

template <class ViewPtr>
inline update_view_hooks<ViewPtr> update_hooks;

// What a check came to; nobody needs to read it, tests do.
namespace update_outcome {
constexpr int nothing_to_do = 0; // not newer, or the user declined
constexpr int failed = 1;        // reported as the failure table says
constexpr int handed_over = 2;   // the new copy runs; the application stops
}  // namespace update_outcome

inline constexpr char const updater_error_text[] = "An error occurred in the updater process.";
inline constexpr char const no_updates_text[] = "No updates available.";

// The whole check on the calling worker thread. `silent` hides "No updates
// available." and the failures before the question; the question and the
// failures after it are always shown.
int check_for_update(update_ui const& ui, bool silent, transfer_limits const& limits = {});

// Thread body: `std::thread(updatecheck, view, silent).detach()`. Uses the
// hooks registered for the type of `view`; an unset hook shows nothing (and
// an unset question counts as "Cancel").
inline constexpr auto updatecheck = [](auto view, bool silent) -> int {
   using view_ptr = decltype(view);
   update_view_hooks<view_ptr> const& hooks = update_hooks<view_ptr>;
   update_ui ui;
   if (hooks.ask_yes_no)
      ui.ask_yes_no = [&](std::string const& text) { return hooks.ask_yes_no(view, text); };
   if (hooks.error_dialog)
      ui.error_dialog = [&](std::string const& text) { hooks.error_dialog(view, text); };
   if (hooks.make_alert)
      ui.make_alert = [&](std::string const& text) { hooks.make_alert(view, text); };
   ui.stop_app = hooks.stop_app;
   return check_for_update(ui, silent);
};
