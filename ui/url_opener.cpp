#include "ui/url_opener.hpp"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace ui {

namespace {

// Reaps the opener so it leaves no zombie; the program never looks at its
// exit status.
void reap_later(pid_t child)
{
   try {
      std::thread([child] {
         int status = 0;
         while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
      }).detach();
   } catch (...) {
      // No thread for the reaper: the child stays a zombie until the program
      // ends, which is harmless; the link was opened all the same.
   }
}

}  // namespace

void open_url(char const* text, std::uint16_t length)
{
   if (!text || length == 0)
      return;
   std::string url(text, length);
   if (!url_scheme_accepted(url))
      return;

   posix_spawn_file_actions_t actions;
   if (posix_spawn_file_actions_init(&actions) != 0)
      return;
   // The browser must not inherit the session's socket or the X connection.
   if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
   }
   // Nor the signals this program leaves to its signal thread: the opener
   // starts with none blocked.
   posix_spawnattr_t attributes;
   if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
   }
   sigset_t none;
   sigemptyset(&none);
   if (posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
       posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) != 0) {
      posix_spawnattr_destroy(&attributes);
      posix_spawn_file_actions_destroy(&actions);
      return;
   }
   // url.c_str() ends the argument at a NUL inside the text, as a C string must.
   char program[] = "xdg-open";
   char* argv[] = {program, url.data(), nullptr};
   pid_t child = -1;
   int rc = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
   posix_spawnattr_destroy(&attributes);
   posix_spawn_file_actions_destroy(&actions);
   if (rc == 0)
      reap_later(child);
}

}  // namespace ui
