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

// Before the user has agreed to update, only a check that is not silent
// says anything.
int fail_unless_silent(update_ui const& ui, bool silent)
{
   if (!silent)
      show(ui.error_dialog, updater_error_text);
   return failed;
}

// After the user agreed to update, every failure is shown: the user is
// waiting for something to happen.
int fail_loudly(update_ui const& ui)
{
   show(ui.error_dialog, updater_error_text);
   return failed;
}

// Streams the executable into the update file as it arrives, hashing it on
// the way, so that neither the host's size nor its speed decides how much
// memory the check holds. The file becomes executable only once complete
// and its digest matches `hash` (byte for byte: an upper-case digest never
// matches); otherwise it is removed.
bool download_update(std::string const& url, std::string const& hash, update_file_writer& file,
                     transfer_limits const& limits)
{
   if (!file.open())
      return false;
   sha256_stream digest;
   bool const fetched = http_get(
      url, executable_cap_bytes,
      [&](char const* data, std::size_t size) {
         digest.update(reinterpret_cast<std::uint8_t const*>(data), size);
         return file.write(data, size);
      },
      limits);
   if (!fetched || digest.final_hex() != hash) {
      file.discard();
      return false;
   }
   return file.finish();
}

}  // namespace

int check_for_update(update_ui const& ui, bool silent, transfer_limits const& limits)
{
   std::optional<update_description> offer;
   {
      std::string text;
      if (!http_get(settings::update_url(), description_cap_bytes, text, limits))
         return fail_unless_silent(ui, silent);
      offer = parse_update_description(text);
   }
   if (!offer)
      return fail_unless_silent(ui, silent);

   auto const installed = parse_time_stamp(build_stamp);
   auto const offered = parse_time_stamp(offer->version);
   if (!installed || !offered)
      return fail_unless_silent(ui, silent);
   if (!(*installed < *offered)) {
      if (!silent)
         show(ui.make_alert, no_updates_text);
      return nothing_to_do;
   }

   if (ask(ui, update_question(offer->version)) != 1)
      return nothing_to_do;

   std::string const copy_path = join_path(temp_dir(), app_id());
   update_file_writer file(copy_path);
   if (!download_update(offer->file, offer->hash, file, limits))
      return fail_loudly(ui);

   if (!launch_detached(copy_path, {"u", own_exe_path()})) {
      // Nobody will start or remove it: it goes before the user is told.
      file.withdraw();
      return fail_loudly(ui);
   }
   if (ui.stop_app)
      ui.stop_app();
   return handed_over;
}
