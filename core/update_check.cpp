#include "core/update_check.hpp"

#include "core/client_id.hpp"
#include "core/digest.hpp"
#include "core/os_utils.hpp"
#include "core/settings.hpp"
#include "core/update_description.hpp"
#include "core/update_file.hpp"

#include <cstdint>

namespace {

using namespace update_outcome;

int ask(update_ui const& ui, std::string const& text)
{
   return ui.ask_yes_no ? ui.ask_yes_no(text) : 0;
}

void show(std::function<void(std::string const&)> const& hook, std::string const& text)
{
   if (hook)
      hook(text);
}

// Report A: only a check that is not silent says anything.
int fail_unless_silent(update_ui const& ui, bool silent)
{
   if (!silent)
      show(ui.error_dialog, updater_error_text);
   return failed;
}

// Report B: after the user agreed to update, a failure is always shown.
int fail_loudly(update_ui const& ui)
{
   show(ui.error_dialog, updater_error_text);
   return failed;
}

bool digest_matches(std::string const& bytes, std::string const& expected)
{
   // Compared byte for byte: the description writes lower-case digits, and
   // an upper-case one does not match.
   auto const* data = reinterpret_cast<std::uint8_t const*>(bytes.data());
   return sha256_hex(data, bytes.size()) == expected;
}

}  // namespace

int check_for_update(update_ui const& ui, bool silent, transfer_limits const& limits)
{
   std::optional<update_description> offer;
   {
      std::string text;
      if (!http_get(settings::update_url(), text, limits))
         return fail_unless_silent(ui, silent);
      offer = parse_update_description(text);
   }
   if (!offer)
      return fail_unless_silent(ui, silent);

   auto const installed = parse_time_stamp(build_stamp);
   auto const offered = parse_time_stamp(offer->version);
   if (!installed || !offered)
      return fail_unless_silent(ui, silent);
   if (!(*installed < *offered))
   {
      if (!silent)
         show(ui.make_alert, no_updates_text);
      return nothing_to_do;
   }

   if (ask(ui, update_question(offer->version)) != 1)
      return nothing_to_do;

   std::string const copy_path = join_path(temp_dir(), app_id());
   {
      std::string executable;
      if (!http_get(offer->file, executable, limits))
         return fail_loudly(ui);
      if (!digest_matches(executable, offer->hash))
         return fail_loudly(ui);
      if (!write_update_file(copy_path, executable))
         return fail_unless_silent(ui, silent);
   }

   if (!launch_detached(copy_path, {"u", own_exe_path()}))
      return fail_loudly(ui);
   if (ui.stop_app)
      ui.stop_app();
   return handed_over;
}
