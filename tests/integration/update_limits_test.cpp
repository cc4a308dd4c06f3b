// What the update check takes from a hostile or slow update host: the
// description and the executable are refused once they pass their caps,
// whether the host announces a size above them, announces a false one or
// never ends, and the process doing the transfer stays near its idle size;
// a slow but steady host is waited for, a stalled one is not.
#include "update_support.hpp"

#include <sys/stat.h>

using namespace update_test;

namespace {

// The probe's "memory" events: {VmHWM, VmRSS} in kB, idle before its check
// and after it.
std::vector<std::pair<long, long>> memory_events(std::vector<probe_event> const& events)
{
   std::vector<std::pair<long, long>> out;
   for (auto const& e : events)
      if (e.name == "memory") {
         std::istringstream fields(e.detail);
         long peak = 0, now = 0;
         fields >> peak >> now;
         out.emplace_back(peak, now);
      }
   return out;
}

bool has_event(std::vector<probe_event> const& events, std::string const& name)
{
   for (auto const& e : events)
      if (e.name == name)
         return true;
   return false;
}

class update_limits_test : public update_host_fixture {};

}  // namespace

TEST_F(update_limits_test, a_capped_transfer_keeps_the_process_near_its_idle_size)
{
   // Each body is far larger than its cap (the endless ones stop only at
   // twice the executable's cap): held in memory, it would lift the
   // probe's peak by hundreds of MB.
   struct row {
      char const* what;
      std::string description_url;
      bool after_the_question;
   };
   std::vector<row> const rows{
      {"a description that never ends", host.base() + "/endless", false},
      {"a description with a lying Content-Length", host.base() + "/lying_length", false},
      {"an executable that never ends", host.description_url("file_endless"), true},
      {"an executable with a lying Content-Length", host.description_url("file_lying_length"),
       true},
      {"an executable with a Content-Length above the cap",
       host.description_url("file_huge_length"), true},
   };
   // The floor: the same probe fetching a small description that offers
   // nothing newer. What the libraries take for TLS, the trust store and
   // their transfer buffers shows there too; a capped transfer adds what
   // does not grow with the body on top of it. That addition moves by a few
   // MB from run to run, most under the sanitizers (their allocators' caches
   // and shadow), so the bound is set by what the test must catch instead: a
   // body held whole. The executables that send a body send more than the
   // executable's cap (256 MB), all of which a held body keeps before the
   // cap stops it; the endless descriptions, held without their cap, would
   // be kept up to twice that. A quarter of the cap stays far above the
   // noise and far below what a held body adds.
   long const slack_kb = static_cast<long>(executable_cap_bytes / 4 / 1024);
   // An instrumented probe would hold every freed block in the address
   // sanitizer's quarantine (256 MB by default), and the TLS library frees
   // and takes its record buffers for every read: that retention, not the
   // transfer, would fill the peak. Plain builds ignore the setting.
   char const* const sanitizer = std::getenv("ASAN_OPTIONS");
   bool const had_sanitizer_options = sanitizer != nullptr;
   std::string const sanitizer_before = sanitizer ? sanitizer : "";
   ::setenv("ASAN_OPTIONS",
            (sanitizer_before.empty() ? "" : sanitizer_before + ":")
               .append("quarantine_size_mb=0")
               .c_str(),
            1);
   auto run_probe = [&](std::string const& description_url) {
      std::string const log = dir / "events.log";
      fs::remove(log);
      ::setenv("ZWL_PROBE_LOG", log.c_str(), 1);
      ::setenv("ZWL_PROBE_CHECK", "silent", 1);
      ::setenv("ZWL_PROBE_ANSWER", "1", 1);
      use_description(description_url);
      auto const probe = start({ZWL_UPDATE_PROBE});
      EXPECT_EQ(probe->wait_exit(std::chrono::minutes(4)), 0) << "the probe did not end";
      return probe_events(log);
   };
   auto growth_kb = [](std::vector<probe_event> const& events, char const* what) {
      auto const memory = memory_events(events);
      if (memory.size() != 2) {
         ADD_FAILURE() << "no memory events";
         return 0L;
      }
      std::cout << "[ memory   ] " << what << ": idle VmHWM " << memory[0].first << " kB, VmRSS "
                << memory[0].second << " kB; after the check VmHWM " << memory[1].first << " kB\n";
      return memory[1].first - memory[0].first;
   };
   long const floor_kb =
      growth_kb(run_probe(host.description_url("not_newer")), "a small description, nothing newer");

   for (auto const& r : rows) {
      SCOPED_TRACE(r.what);
      auto const events = run_probe(r.description_url);
      EXPECT_LT(growth_kb(events, r.what), floor_kb + slack_kb)
         << "over the floor of " << floor_kb << " kB";

      // Refused as a failure: silent before the question, shown after it.
      EXPECT_EQ(has_event(events, "ask"), r.after_the_question);
      EXPECT_EQ(has_event(events, "error"), r.after_the_question);
      EXPECT_FALSE(has_event(events, "stop"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(update_file))) << "no partial update file";
   }
   ::unsetenv("ZWL_PROBE_CHECK");
   if (had_sanitizer_options)
      ::setenv("ASAN_OPTIONS", sanitizer_before.c_str(), 1);
   else
      ::unsetenv("ASAN_OPTIONS");
}

TEST_F(update_limits_test, the_description_is_taken_up_to_its_cap_and_refused_past_it)
{
   // The padded descriptions are the good one with blanks after it, which
   // the reader allows: at the cap the question comes.
   struct row {
      char const* what;
      std::string url;
      bool read;
   };
   std::string const base = host.base();
   std::vector<row> const rows{
      {"exactly the cap, with its length", host.description_url("at_cap"), true},
      {"exactly the cap, no length", base + "/unsized/at_cap/linuxversion.txt", true},
      {"one byte over, with its length", host.description_url("over_cap"), false},
      {"one byte over, no length", base + "/unsized/over_cap/linuxversion.txt", false},
      {"a body that never ends", base + "/endless", false},
      {"a length above the cap", base + "/huge_length", false},
      {"a length of 1024 and a chunked body that never ends", base + "/lying_length", false},
   };
   for (auto const& r : rows) {
      for (bool silent : {true, false}) {
         SCOPED_TRACE(std::string(r.what) + (silent ? ", silent" : ", not silent"));
         use_description(r.url);
         recording_ui ui;
         ui.answer = 0;
         int const outcome = check_for_update(ui.hooks(), silent);
         EXPECT_EQ(outcome, r.read ? update_outcome::nothing_to_do : update_outcome::failed);
         EXPECT_EQ(ui.questions.size(), r.read ? 1u : 0u);
         EXPECT_EQ(ui.errors.size(), !r.read && !silent ? 1u : 0u);
      }
   }
}

TEST_F(update_limits_test, the_executable_is_taken_up_to_its_cap_and_refused_past_it)
{
   // A silent check: after "OK" each failure is shown all the same.
   struct row {
      char const* what;
      char const* description_case;
      bool stored;
   };
   std::vector<row> const rows{
      {"exactly the cap, no length", "file_at_cap", true},
      {"one byte over, no length", "file_over_cap", false},
      {"a body that never ends", "file_endless", false},
      {"a length above the cap", "file_huge_length", false},
      {"a length of 1024 and a chunked body that never ends", "file_lying_length", false},
   };
   directory_watch watch(dir.path());
   for (auto const& r : rows) {
      SCOPED_TRACE(r.what);
      use_description(host.description_url(r.description_case));
      recording_ui ui;
      EXPECT_EQ(check_for_update(ui.hooks(), true), update_outcome::failed);
      EXPECT_EQ(ui.errors, std::vector<std::string>{updater_error_text});
      EXPECT_EQ(ui.stops, 0);
      // Stored whole with its digest checked, it was made executable; the
      // bytes are no program, so only the start failed, and it went.
      EXPECT_EQ(watch.events_for("Zovik-Wattlane"),
                (r.stored ? std::vector<std::string>{"made executable", "removed"}
                          : std::vector<std::string>{"removed"}));
      EXPECT_FALSE(fs::exists(fs::symlink_status(update_file))) << "an update file stayed";
   }
}

TEST_F(update_limits_test, a_slow_but_steady_host_is_waited_for_and_a_stalled_one_is_not)
{
   // The stall limit shortened to 2 s. The trickle sends its 960 bytes in
   // eight pieces half a second apart, well above one byte per second but
   // for longer than the stall limit; the stall sends half and then holds
   // the connection for two minutes.
   transfer_limits const quick{5, 2};

   use_description(host.description_url("file_trickle"));
   recording_ui steady;
   directory_watch watch(dir.path());
   auto start = monotonic_ms();
   check_for_update(steady.hooks(), true, quick);
   EXPECT_GE(monotonic_ms() - start, 3000) << "the trickle outlasted the stall limit";
   // Stored whole (its digest matched, so it was made executable); not a
   // program, so only its start failed, and it went.
   EXPECT_EQ(watch.events_for("Zovik-Wattlane"),
             (std::vector<std::string>{"made executable", "removed"}));
   EXPECT_EQ(steady.errors, std::vector<std::string>{updater_error_text});

   use_description(host.description_url("file_stall"));
   recording_ui stalled;
   start = monotonic_ms();
   EXPECT_EQ(check_for_update(stalled.hooks(), true, quick), update_outcome::failed);
   // How long it took is for a person to read: a loaded machine is slower.
   RecordProperty("stall_given_up_after_ms", static_cast<int>(monotonic_ms() - start));
   EXPECT_EQ(stalled.errors, std::vector<std::string>{updater_error_text});
   EXPECT_FALSE(fs::exists(fs::symlink_status(update_file))) << "the partial file is removed";
}
