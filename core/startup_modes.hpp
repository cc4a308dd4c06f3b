// Start-up modes of the self-update hand-over.
//
// A running program cannot overwrite its own executable, so an update is
// installed by two copies handing over: the downloaded temporary copy runs
// in mode "u" with the installed path and copies itself there; it then
// starts the installed path in mode "d" with its own path, and that program
// removes the temporary copy a second later and runs normally.
#pragma once

#include "core/os_utils.hpp"

#include <chrono>
#include <string>

// What `doUpdate` tells `main` to do.
namespace update_result {
constexpr int run_normally = 0;       // no mode, or mode "d"
constexpr int hand_over_started = 1;  // exit at once, the installed copy takes over
constexpr int copy_failed = 2;        // the last attempt could not copy the executable
constexpr int restart_failed = 3;     // the last attempt copied it but could not start it
}  // namespace update_result

// Reads the command line of `main` and carries out its mode. Main thread,
// before any other thread exists.
int doUpdate(int argc, char** argv);

// True when the command line selects mode "u": this process is the
// temporary copy that only installs itself. Any thread.
bool installing_copy(int argc, char** argv);

// Starts the detached thread of mode "d": it waits a second and removes the
// file at `path`. Any thread.
void start_remover(std::string path);

// The pause before each install attempt of mode "u" and before the remover
// of mode "d" removes the copy: a second. Unit tests shorten it so as not to
// wait through the real pauses; the program never changes it. Any thread.
void set_handover_pause(std::chrono::milliseconds pause);

// The text of the alert that `main` shows when `doUpdate` returns 2 or 3.
std::string update_failed_text();
