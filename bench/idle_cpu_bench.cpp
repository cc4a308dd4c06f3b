// Idle cost: the CPU time the program uses while it waits for the dongle,
// beside a plain X client that only sits in its event loop, both on one
// private Xvfb in the same run. Read from /proc/<pid>/stat (user + system
// time) over the same interval, after both have settled.
//   bench_idle_cpu [seconds [program]]   (default 30 s, the program built
//                                         beside it)
// The program runs with the system's hidapi and no dongle attached, so it
// stays on its status page; its server and update addresses point at a
// closed port on loopback.
#include "tests/support/files.hpp"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A child running argv with the environment given (name=value entries).
pid_t spawn(std::vector<std::string> const& args, std::vector<std::string> const& env,
            int keep_fd = -1)
{
   pid_t pid = fork();
   if (pid != 0)
      return pid;
   int null = open("/dev/null", O_RDWR);
   dup2(null, STDIN_FILENO);
   dup2(null, STDOUT_FILENO);
   dup2(null, STDERR_FILENO);
   if (keep_fd >= 0)
      fcntl(keep_fd, F_SETFD, 0);
   std::vector<char*> argv, envp;
   for (auto const& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
   argv.push_back(nullptr);
   for (auto const& e : env)
      envp.push_back(const_cast<char*>(e.c_str()));
   envp.push_back(nullptr);
   execvpe(argv[0], argv.data(), envp.data());
   _exit(127);
}

// Xvfb on a display number it picks itself; returns its pid and the name.
pid_t start_xvfb(std::string& display, std::vector<std::string> const& env)
{
   int fds[2];
   if (pipe2(fds, O_CLOEXEC) != 0)
      return -1;
   pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-noreset"},
                     env, fds[1]);
   close(fds[1]);
   std::string number;
   auto until = std::chrono::steady_clock::now() + 10s;
   char c;
   while (std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0)
         continue;
      if (read(fds[0], &c, 1) != 1 || c == '\n')
         break;
      number += c;
   }
   close(fds[0]);
   display = ":" + number;
   return number.empty() ? -1 : pid;
}

// The plain X client: a mapped window and a blocking event loop, nothing
// else. Runs in a child of its own.
pid_t start_plain_client(std::string const& display)
{
   pid_t pid = fork();
   if (pid != 0)
      return pid;
   Display* d = XOpenDisplay(display.c_str());
   if (!d)
      _exit(1);
   Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 660, 500, 0, 0, 0);
   XSelectInput(d, w, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
   XMapWindow(d, w);
   for (;;) {
      XEvent e;
      XNextEvent(d, &e);
   }
}

// User plus system time of a process, in clock ticks, from /proc.
using test_support::cpu_ticks;

bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

void stop(pid_t pid)
{
   if (pid <= 0)
      return;
   kill(pid, SIGTERM);
   waitpid(pid, nullptr, 0);
}

std::vector<std::string> current_env(std::string const& display)
{
   std::vector<std::string> env;
   for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      for (char const* drop : {"DISPLAY=", "ZWL_", "LD_LIBRARY_PATH=", "XMODIFIERS="})
         if (entry.rfind(drop, 0) == 0)
            entry.clear();
      if (!entry.empty())
         env.push_back(entry);
   }
   if (!display.empty())
      env.push_back("DISPLAY=" + display);
   return env;
}

}  // namespace

int main(int argc, char** argv)
{
   int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
   if (seconds <= 0)
      seconds = 30;

   std::string display;
   pid_t xvfb = start_xvfb(display, current_env(""));
   if (xvfb < 0) {
      std::fprintf(stderr, "Xvfb did not start\n");
      return 1;
   }
   auto env = current_env(display);
   env.push_back("ZWL_SERVER_HOST=localhost");
   env.push_back("ZWL_SERVER_PORT=9");
   env.push_back("ZWL_UPDATE_URL=https://127.0.0.1:9/updates/linuxversion.txt");
   std::string const path = argc > 2 ? argv[2] : ZWL_PROGRAM;
   pid_t program = spawn({path}, env);
   pid_t plain = start_plain_client(display);

   // Start-up (fonts, the window, the silent update check failing at once)
   // is not idle time.
   std::this_thread::sleep_for(3s);
   if (!alive(program) || !alive(plain)) {
      std::fprintf(stderr, "the program or the plain client ended early\n");
      stop(program);
      stop(plain);
      stop(xvfb);
      return 1;
   }
   long long program_0 = cpu_ticks(program), plain_0 = cpu_ticks(plain);
   auto t0 = std::chrono::steady_clock::now();
   std::this_thread::sleep_for(std::chrono::seconds(seconds));
   long long program_1 = cpu_ticks(program), plain_1 = cpu_ticks(plain);
   double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
   bool ok = alive(program) && alive(plain);
   stop(program);
   stop(plain);
   stop(xvfb);
   if (!ok || program_0 < 0 || program_1 < 0 || plain_0 < 0 || plain_1 < 0) {
      std::fprintf(stderr, "could not read the processes' CPU time\n");
      return 1;
   }

   double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
   auto share = [&](long long ticks) { return 100.0 * double(ticks) * tick / elapsed; };
   std::printf("idle over %.1f s (resolution %.3f %% of a core):\n", elapsed, share(1));
   std::printf("  program waiting for the dongle: %lld ticks, %.3f %% of a core\n",
               program_1 - program_0, share(program_1 - program_0));
   std::printf("  plain X client (blocking event loop): %lld ticks, %.3f %% of a core\n",
               plain_1 - plain_0, share(plain_1 - plain_0));
   std::printf("  goal: the program at most 0.1 %% of a core\n");
   return 0;
}
