// The update check: looks for a newer build on the update host, asks the
// user, downloads and verifies it, stores it as the temporary copy and
// starts that copy in mode "u", then stops the application loop.
//
// The core knows nothing of the user interface: the questions, messages and
// the stop of the application go through hooks that the program's wiring
// fills before the first check starts.
#pragma once

#include "core/http_get.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The user interface as the check sees it, with the view already bound;
// an empty member shows nothing (an empty question counts as "Cancel").
struct update_ui {
   std::function<int(std::string const&)> ask_yes_no;     // 1 = "OK", 0 = "Cancel"; blocks
   std::function<void(std::string const&)> error_dialog;  // returns after "OK"
   std::function<void(std::string const&)> make_alert;    // returns at once
   std::function<void()> stop_app;                        // ends the application loop
};

// What the check asks of the user interface, for views of type View; every
// hook gets the view's shared pointer. The signatures are those of the
// worker-thread dialogs, so the wiring can store them directly. Filled before
// the first check starts, then only read; an empty hook shows nothing, and
// an empty question counts as "Cancel".
template <typename View>
struct update_check_hooks {
   using view_ptr = std::shared_ptr<View>;
   // Worker thread: "OK" gives 1, "Cancel" 0; blocks until answered.
   std::function<int(view_ptr const&, std::string const& text)> ask_yes_no;
   // Worker thread: a message with "OK"; returns after "OK".
   std::function<void(view_ptr const&, std::string const& text)> error_dialog;
   // Any thread: a message with "OK", shown later; returns at once.
   std::function<void(view_ptr const&, std::string const& text)> make_alert;
   // Stops the application loop, so the program ends and the new copy takes over.
   std::function<void()> stop_app;
};

// The hooks of the check for views of this type.
template <typename View>
inline update_check_hooks<View> update_hooks;

// What a check came to; nobody needs to read it, tests do.
namespace update_outcome {
constexpr int nothing_to_do = 0;  // not newer, or the user declined
constexpr int failed = 1;         // reported as the failure table says
constexpr int handed_over = 2;    // the new copy runs; the application stops
}  // namespace update_outcome

inline constexpr char const updater_error_text[] = "An error occurred in the updater process.";
inline constexpr char const no_updates_text[] = "No updates available.";

// The most the check takes from the update host: a larger description or
// executable fails the transfer (announced or not, it is never held whole).
inline constexpr std::uint64_t description_cap_bytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t executable_cap_bytes = std::uint64_t{256} << 20;

// The whole check on the calling worker thread. `silent` hides "No updates
// available." and the failures up to the question; the question, and every
// failure once the user has answered it with "OK", are always shown.
int check_for_update(update_ui const& ui, bool silent, transfer_limits const& limits = {});

// Thread body: `std::thread(updatecheck, view, silent).detach()`, with the
// view's shared pointer; uses `update_hooks` of the view's type.
inline constexpr auto updatecheck = [](auto view, bool silent) -> int {
   using View = typename decltype(view)::element_type;
   update_check_hooks<View> const& hooks = update_hooks<View>;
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
