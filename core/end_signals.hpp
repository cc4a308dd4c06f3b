// The program's end on SIGTERM, SIGINT and SIGHUP: the signal ends it as it
// always did (the exit status is that of a program the signal killed), but
// first the update file of a download under way is removed.
#pragma once

#include <csignal>

// Blocks the three signals in the calling thread (and so in every thread it
// starts afterwards) and starts the thread that waits for them. Main
// thread, before any other thread exists. When that thread cannot be
// started the signals are left as they were.
void handle_end_signals();

// Holds back the three ending signals while a step that must not be cut
// short runs (the replacement of the installed executable): a signal that
// arrives meanwhile ends the program once the hold is released, after the
// step has finished or undone its work. Any thread; one hold at a time.
class end_signals_hold final {
public:
   end_signals_hold();
   ~end_signals_hold();
   end_signals_hold(end_signals_hold const&) = delete;
   end_signals_hold& operator=(end_signals_hold const&) = delete;

private:
   sigset_t previous_;
};

// True once an ending signal has arrived that a hold is keeping back: the
// step under the hold should undo what it started and return. Any thread.
bool end_requested();
