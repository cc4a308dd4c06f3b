// The program's end on SIGTERM, SIGINT and SIGHUP: the signal ends it as it
// always did (the exit status is that of a program the signal killed), but
// first the update file of a download under way is removed. One of the
// three that was ignored when the program started (as `nohup` starts it)
// stays ignored.
#pragma once

#include <csignal>

// Blocks the three signals (those not ignored) in the calling thread (and
// so in every thread it starts afterwards) and starts the thread that waits
// for them; that thread takes no other signal. Main thread, before any
// other thread exists. When that thread cannot be started the signals are
// left as they were.
void handle_end_signals();

// Holds back every signal that can be held (all but SIGKILL, SIGSTOP and
// the faults a thread causes itself) while a step that must not be cut
// short runs (the replacement of the installed executable): a signal that
// arrives meanwhile acts once the hold is released, after the step has
// finished or undone its work. It holds for the whole process when the
// holding thread and the signal thread are its only threads (the temporary
// copy of an update); other threads take the signals they do not block.
// Any thread; one hold at a time.
class end_signals_hold final {
public:
   end_signals_hold();
   ~end_signals_hold();
   end_signals_hold(end_signals_hold const&) = delete;
   end_signals_hold& operator=(end_signals_hold const&) = delete;

private:
   sigset_t previous_;
};

// True once a signal has arrived that a hold is keeping back and that will
// end the program (neither ignored, handled, nor stopping): the step under
// the hold should undo what it started and return. Any thread.
bool end_requested();
