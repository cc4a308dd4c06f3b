#include "core/startup_modes.hpp"

#include "core/install_executable.hpp"
#include "core/settings.hpp"

#include <atomic>
#include <cstdio>
#include <string_view>
#include <thread>

namespace {

using namespace update_result;

constexpr int install_attempts = 5;

std::atomic<long long> handover_pause_ms{1000};

void handover_pause()
{
   std::this_thread::sleep_for(std::chrono::milliseconds(handover_pause_ms.load()));
}

// Mode "u": this process is the temporary copy; put it at `installed` and
// start it there. Each attempt is refused while the old program still runs
// from that path, so wait a second before each one.
int install_self(std::string const& installed)
{
   // The file that the old program runs from: a program found running from
   // another one later was started by another hand-over.
   installed_identity const first_seen = identify_installed(installed);
   int result = copy_failed;
   for (int attempt = 0; attempt < install_attempts; ++attempt) {
      handover_pause();
      // The copy's bytes come from the running file itself: its name may be
      // gone by now, or name a file that someone else put there.
      switch (install_executable(
         "/proc/self/exe", installed,
         [&] {
            return launch_detached(installed, {"d", own_exe_path()});
         },
         first_seen)) {
         case install_outcome::installed:
         // Another copy installed its build (this one, a newer or an older
         // one) and started it: one program is enough.
         case install_outcome::started_by_another: return hand_over_started;
         case install_outcome::target_busy:
            std::fputs("Waiting for the running program to end before installing the update.\n",
                       stderr);
            result = copy_failed;
            break;
         case install_outcome::failed: result = copy_failed; break;
         case install_outcome::start_failed: result = restart_failed; break;
      }
   }
   return result;
}

}  // namespace

void start_remover(std::string path)
{
   std::thread([path = std::move(path)] {
      handover_pause();
      // A copy that cannot be removed simply stays; nobody is waiting on it.
      (void)remove_file(path);
   }).detach();
}

void set_handover_pause(std::chrono::milliseconds pause) { handover_pause_ms = pause.count(); }

bool installing_copy(int argc, char** argv)
{
   return argc >= 3 && std::string_view(argv[1]) == "u";
}

int doUpdate(int argc, char** argv)
{
   if (argc < 3)
      return run_normally;
   std::string_view const mode = argv[1];
   if (installing_copy(argc, argv))
      return install_self(argv[2]);
   if (mode == "d")
      start_remover(argv[2]);
   return run_normally;
}

std::string update_failed_text()
{
   return "Update failed!\n\nPlease try again, or download the update manually from " +
          settings::website_link() + " if the issue persists!";
}
