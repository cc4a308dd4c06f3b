#include "core/end_signals.hpp"

#include "core/update_file.hpp"

#include <csignal>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

sigset_t end_signal_set()
{
   sigset_t set;
   sigemptyset(&set);
   sigaddset(&set, SIGTERM);
   sigaddset(&set, SIGINT);
   sigaddset(&set, SIGHUP);
   return set;
}

// The signal thread: no handler runs in an interrupted thread, so the
// removal may take locks and make any call.
[[noreturn]] void wait_for_end(sigset_t set)
{
   int sig = 0;
   while (::sigwait(&set, &sig) != 0) {}
   end_downloads();
   // End as the signal itself would have ended the program.
   struct sigaction fallback {};
   fallback.sa_handler = SIG_DFL;
   sigemptyset(&fallback.sa_mask);
   (void)::sigaction(sig, &fallback, nullptr);
   sigset_t one;
   sigemptyset(&one);
   sigaddset(&one, sig);
   (void)::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
   (void)::raise(sig);
   // Only a signal whose default is ignored could come back here: none of
   // the three. Should it ever, the status still says which signal it was.
   ::_exit(128 + sig);
}

}  // namespace

void handle_end_signals()
{
   sigset_t const set = end_signal_set();
   sigset_t previous;
   if (::pthread_sigmask(SIG_BLOCK, &set, &previous) != 0)
      return;
   try {
      std::thread(wait_for_end, set).detach();
   } catch (std::system_error const&) {
      // Nobody would take the signals: leave them to end the program as
      // before.
      (void)::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
   }
}
