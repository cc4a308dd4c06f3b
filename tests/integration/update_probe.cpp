// A small program that starts like the real one as far as the self-update
// goes: it hands its command line to doUpdate, shows the failed-update text
// on results 2 and 3, and on a normal start runs the update check on a
// worker thread. The dialogs are stand-ins that write what they were asked
// to the event log and answer at once; everything else (the update host,
// the files, the processes) is real.
//
// Environment:
//   ZWL_PROBE_LOG       file that every event is appended to (required)
//   ZWL_PROBE_CHECK     "silent" or "loud": run one check after a normal
//                       start; removed from the environment before the
//                       check, so the copies it starts do not check again
//   ZWL_PROBE_CHECK_WHEN a file: the check waits until the file exists (a
//                       minute at most)
//   ZWL_PROBE_ANSWER    answer to the question, "1" (default) or "0"
//   ZWL_PROBE_LINGER_MS how long a normal start stays alive at its end
//                       (the application loop of the real program)
//   ZWL_PROBE_LINGER_UNTIL a file: a normal start stays alive at its end
//                       until the file exists (a minute at most)
//
// Event lines: "<monotonic ms> <pid> <event> <hex of detail>". Around its
// check the probe records "memory" with its peak and current resident size
// in kB ("<VmHWM> <VmRSS>", from /proc): once idle before, once after.
#include "core/digest.hpp"
#include "core/end_signals.hpp"
#include "core/startup_modes.hpp"
#include "core/update_check.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Stands in for the toolkit's view.
struct probe_view {};
using probe_view_ptr = std::shared_ptr<probe_view>;

void record(char const* event, std::string const& detail = {})
{
   char const* log = std::getenv("ZWL_PROBE_LOG");
   if (!log)
      return;
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   long long ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
   auto const* bytes = reinterpret_cast<std::uint8_t const*>(detail.data());
   std::string line = std::to_string(ms) + " " + std::to_string(::getpid()) + " " + event + " " +
                      hex_lower(bytes, detail.size()) + "\n";
   int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
   if (fd < 0)
      return;
   // One write per line keeps the lines of several processes apart.
   ssize_t written = ::write(fd, line.data(), line.size());
   (void)written;
   ::close(fd);
}

// "<VmHWM> <VmRSS>" of this process in kB.
std::string memory_use()
{
   std::ifstream status("/proc/self/status");
   std::string line, peak, now;
   while (std::getline(status, line)) {
      auto value = [&] { return std::to_string(std::strtol(line.c_str() + 6, nullptr, 10)); };
      if (line.rfind("VmHWM:", 0) == 0)
         peak = value();
      else if (line.rfind("VmRSS:", 0) == 0)
         now = value();
   }
   return peak + " " + now;
}

long env_number(char const* name, long fallback)
{
   char const* value = std::getenv(name);
   return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// Waits until the file named by the variable exists, a minute at most.
void wait_for_file_named_by(char const* variable)
{
   char const* file = std::getenv(variable);
   if (!file)
      return;
   auto const end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
   while (::access(file, F_OK) != 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void install_hooks()
{
   auto& hooks = update_hooks<probe_view>;
   hooks.ask_yes_no = [](probe_view_ptr const&, std::string const& text) {
      record("ask", text);
      return static_cast<int>(env_number("ZWL_PROBE_ANSWER", 1));
   };
   hooks.error_dialog = [](probe_view_ptr const&, std::string const& text) {
      record("error", text);
   };
   hooks.make_alert = [](probe_view_ptr const&, std::string const& text) { record("alert", text); };
   hooks.stop_app = [] { record("stop"); };
}

}  // namespace

int main(int argc, char** argv)
{
   std::string args;
   for (int i = 0; i < argc; ++i)
      args.append(argv[i]).push_back('\0');
   // As the program does: its own path first (so it is taken once "start"
   // is in the log).
   remember_own_exe_path();
   record("start", args);
   // As the program does: the ending signals go to one thread.
   handle_end_signals();

   int const result = doUpdate(argc, argv);
   record("result", std::to_string(result));
   if (result == update_result::hand_over_started)
      return 0;

   install_hooks();
   auto view = std::make_shared<probe_view>();
   if (result >= update_result::copy_failed) {
      update_hooks<probe_view>.make_alert(view, update_failed_text());
      record("exit");
      return 0;
   }

   if (char const* check = std::getenv("ZWL_PROBE_CHECK")) {
      bool const silent = std::strcmp(check, "silent") == 0;
      ::unsetenv("ZWL_PROBE_CHECK");
      wait_for_file_named_by("ZWL_PROBE_CHECK_WHEN");
      record("memory", memory_use());
      std::thread(updatecheck, view, silent).join();
      record("memory", memory_use());
   }
   std::this_thread::sleep_for(std::chrono::milliseconds(env_number("ZWL_PROBE_LINGER_MS", 0)));
   wait_for_file_named_by("ZWL_PROBE_LINGER_UNTIL");
   record("exit");
   return 0;
}
