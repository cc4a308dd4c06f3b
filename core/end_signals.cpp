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

int const ending_signals[] = {SIGTERM, SIGINT, SIGHUP};

// The ending signals that this program takes over: those not ignored when
// it started (as `nohup` ignores SIGHUP), which stay ignored.
sigset_t end_signal_set()
{
   sigset_t set;
   sigemptyset(&set);
   for (int sig : ending_signals) {
      struct sigaction current {};
      if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
         continue;
      sigaddset(&set, sig);
   }
   return set;
}

// Every signal that can be kept pending: all but SIGKILL and SIGSTOP, which
// nothing can hold, and the faults that the kernel raises in the thread
// that caused them, which it delivers even when they are blocked.
sigset_t holdable_set()
{
   sigset_t set;
   sigfillset(&set);
   for (int sig : {SIGKILL, SIGSTOP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
      sigdelset(&set, sig);
   return set;
}

// Whether `sig`, once delivered, ends the program: it is neither ignored
// nor handled, and its default action is not to ignore or to stop.
bool ends_program(int sig)
{
   struct sigaction current {};
   if (::sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
       current.sa_handler != SIG_DFL)
      return false;
   switch (sig) {
   case SIGCHLD:
   case SIGCONT:
   case SIGURG:
   case SIGWINCH:
   case SIGTSTP:
   case SIGTTIN:
   case SIGTTOU:
      return false;
   default:
      return true;
   }
}

// Held by end_signals_hold; the signal thread waits for it before ending.
std::mutex hold_lock;
std::atomic<bool> end_arrived{false};

// The signal thread: no handler runs in an interrupted thread, so the
// removal may take locks and make any call. It takes no other signal: one
// sent to the process while a hold keeps it back in the holding thread
// must not be delivered here instead.
[[noreturn]] void wait_for_end(sigset_t set)
{
   sigset_t const others = holdable_set();
   (void)::pthread_sigmask(SIG_BLOCK, &others, nullptr);  // valid set and how: cannot fail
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
   if (sigisemptyset(&set))
      return;  // all three ignored: nothing to end on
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
   // Kept pending in this thread; the signal thread blocks them too, so a
   // signal sent to the process waits for the end of the hold.
   sigset_t const set = holdable_set();
   // Cannot fail with a valid set and a valid how.
   (void)::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

end_signals_hold::~end_signals_hold()
{
   hold_lock.unlock();
   // A signal that became pending meanwhile is delivered here and acts as
   // it would have (the three ending ones stay blocked in this thread when
   // the signal thread takes them, and that thread ends the program).
   (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool end_requested()
{
   if (end_arrived)
      return true;
   sigset_t pending;
   if (::sigpending(&pending) != 0)
      return false;
   for (int sig = 1; sig < NSIG; ++sig)
      if (sigismember(&pending, sig) == 1 && ends_program(sig))
         return true;
   return false;
}
