#include "tests/support/emulator_limits.hpp"

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>

namespace test_support {
namespace {

// Runs the check in a child process of its own, so that a probe that goes
// wrong (a thread that cannot be joined, a changed process attribute) never
// touches the test's process. True when the child exits with 0.
template <typename Check>
bool in_child(Check check)
{
   pid_t const pid = ::fork();
   if (pid < 0)
      return false;
   if (pid == 0)
      ::_exit(check() ? 0 : 1);
   int status = 0;
   while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR)
         return false;
   return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string exe_of(std::string const& proc_entry)
{
   char buf[PATH_MAX];
   ssize_t const n = ::readlink(proc_entry.c_str(), buf, sizeof buf);
   return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

struct interrupter_state {
   pthread_t target;
   int pipe_write;
};

// Interrupts the target's blocking read with signals, then lets it return.
void* interrupt(void* arg)
{
   auto const* state = static_cast<interrupter_state*>(arg);
   for (int i = 0; i < 20; ++i) {
      ::pthread_kill(state->target, SIGUSR1);
      ::usleep(1000);
   }
   char const byte = 'x';
   return ::write(state->pipe_write, &byte, 1) == 1 ? arg : nullptr;
}

bool thread_survives_interrupted_reads()
{
   struct sigaction action {};
   action.sa_handler = [](int) {};  // no SA_RESTART: the read returns early
   if (::sigaction(SIGUSR1, &action, nullptr) != 0)
      return false;
   int fds[2];
   if (::pipe(fds) != 0)
      return false;
   pthread_t const self = ::pthread_self();
   interrupter_state state{self, fds[1]};
   pthread_t interrupter;
   if (::pthread_create(&interrupter, nullptr, interrupt, &state) != 0)
      return false;
   char byte = 0;
   while (::read(fds[0], &byte, 1) != 1) {
      if (errno != EINTR)
         return false;
   }
   bool const same = ::pthread_equal(::pthread_self(), self) != 0;
   void* result = nullptr;
   return same && ::pthread_join(interrupter, &result) == 0 && result == &state;
}

// Starts a copy of this program's own executable (a 32-bit one under the
// emulator, as the programs the tests start are) that runs until it is
// ended: a test executable repeating, for ever, a filter that matches no
// test. Then tries to open that copy for writing.
bool try_running_executable()
{
   temp_dir dir("zwl-limits");
   std::string const copy = dir.file("running-copy");
   fs::copy_file(exe_of("/proc/self/exe"), copy);
   fs::permissions(copy, fs::perms::owner_all);
   child_process running({copy, "--gtest_filter=no_test_has_this_name", "--gtest_repeat=-1"},
                         current_environment(), child_process::options::to_file("/dev/null"));
   // Started once its file is mapped (by the kernel, or by an emulator that
   // loads it itself).
   std::string const maps = "/proc/" + std::to_string(running.pid()) + "/maps";
   wait_for("the probe program to start from " + copy,
            [&] { return read_file(maps).find(copy) != std::string::npos; });
   int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
   bool const refused = fd < 0 && errno == ETXTBSY;
   if (fd >= 0)
      ::close(fd);
   running.kill_now();
   return refused;
}

}  // namespace

bool running_executable_refuses_writes()
{
   static bool const refuses = try_running_executable();
   return refuses;
}

bool threads_survive_signals()
{
   static bool const answer = in_child(thread_survives_interrupted_reads);
   return answer;
}

bool child_subreaper_allowed()
{
   static bool const answer = in_child([] { return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; });
   return answer;
}

bool proc_exe_names_the_program()
{
   static bool const answer = [] {
      pid_t const pid = ::fork();
      if (pid < 0)
         return false;
      if (pid == 0) {
         // A copy of this very program, alive until it is ended below.
         for (;;)
            ::pause();
      }
      std::string const own = exe_of("/proc/self/exe");
      std::string const child = exe_of("/proc/" + std::to_string(pid) + "/exe");
      ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return !own.empty() && own == child;
   }();
   return answer;
}

std::string emulator_limit(char const* what)
{
   return std::string("under this emulator ") + what;
}

}  // namespace test_support
