#include "core/end_signals.hpp"

#include "core/update_file.hpp"

#include <atomic>
#include <csignal>
#include <mutex>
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

// Held by end_signals_hold; the signal thread waits for it before ending.
std::mutex hold_lock;
std::atomic<bool> end_arrived{false};

// The signal thread: no handler runs in an interrupted thread, so the
// removal may take locks and make any call.
[[noreturn]] void wait_for_end(sigset_t set)
{
   int sig = 0;
   while (::sigwait(&set, &sig) != 0) {}
   end_arrived = true;
   // Never released: the program ends below.
   hold_lock.lock();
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

end_signals_hold::end_signals_hold()
{
   hold_lock.lock();
   // Without the signal thread (or before it exists) the signals would end
   // the program in this thread: keep them pending here instead.
   sigset_t const set = end_signal_set();
   // Cannot fail with a valid set and a valid how.
   (void)::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

end_signals_hold::~end_signals_hold()
{
   hold_lock.unlock();
   // Without the signal thread, a signal that became pending meanwhile is
   // delivered here and ends the program; with it the three stay blocked in
   // this thread, as they were, and that thread ends the program.
   (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool end_requested()
{
   if (end_arrived)
      return true;
   sigset_t pending;
   if (::sigpending(&pending) != 0)
      return false;
   return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
          sigismember(&pending, SIGHUP) == 1;
}
