// Small operating-system utilities of the self-update hand-over and the
// update check: the own executable, the temporary directory, copying,
// file modes, removal, pauses and starting a detached program.
// Any thread may call these.
#pragma once

#include <string>
#include <vector>

// File name of the temporary copy inside the temporary directory.
std::string app_id();

// Path of the executable this process was started from, as it was when
// first asked (the program asks at start-up, through remember_own_exe_path).
// Once the running file is replaced (an update of another instance, a
// package upgrade) the kernel names it "<path> (deleted)"; that suffix is
// dropped where the path without it holds a file, so an update goes to the
// path the user started. "." when there is no such path (the link cannot be
// read, or its file is gone with nothing left at its name): nothing can be
// installed there.
std::string own_exe_path();

// Takes the path above now, before another program can replace the file.
// Main thread, at start-up.
void remember_own_exe_path();

// The value of TMPDIR when it is set (even when empty), otherwise "/tmp/".
std::string temp_dir();

// Directory and file name joined with one "/" unless the directory is empty
// or already ends with "/".
std::string join_path(std::string const& dir, std::string const& name);

// Copies source over target (replacing it); false on a filesystem error.
bool copy_over(std::string const& source, std::string const& target);

// Sets the mode 0744 (owner rwx, others read); returns chmod's result.
int make_executable(std::string const& path);

// Removes the file; true on success.
bool remove_file(std::string const& path);

// Sleeps the given number of seconds, sleeping on for the rest of the time
// when a signal interrupts it.
void sleep_seconds(unsigned seconds);

// Starts `path` with the argument vector {path, args...}: no shell, no
// quoting, no search of PATH. The caller does not wait; the new process
// outlives it and leaves no zombie behind. True when the program started
// (its exec succeeded), false otherwise.
bool launch_detached(std::string const& path, std::vector<std::string> const& args);
