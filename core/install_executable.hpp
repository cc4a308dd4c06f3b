// Putting a new executable at the installed path, all or nothing.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include <sys/types.h>

// How one attempt to install went.
enum class install_outcome {
   installed,           // the installed path holds the new executable, mode 0744, started
   started_by_another,  // another hand-over installed a build there and runs it
   target_busy,         // the old program still runs from the installed path, or the
                        // file's lock is taken
   failed,              // nothing changed at the installed path
   start_failed,        // the installed path holds the new executable; starting it failed
};

// The installed file as a hand-over first found it: which file it was and
// when it last changed (its contents, mode or name).
struct installed_identity {
   bool known = false;  // false when nothing could be found at the path
   dev_t device = 0;
   ino_t inode = 0;
   timespec changed{};
};

// The installed file at `target` (a link followed) as it is now. Any thread.
installed_identity identify_installed(std::string const& target);

// Replaces the existing file `target` with a copy of `source`. One attempt
// at a time per installed file: an attempt holds the file's lock from its
// first look until it is done, and an attempt that finds the lock taken (by
// another hand-over, or by anyone who can read the file) is busy, as is one
// that finds a program running from the file. Where the file system cannot
// lock, the attempt goes on without the lock. The copy is written beside
// the target under a name of its own (".<name>.update-XXXXXX"), flushed to
// disk, given mode 0744 and renamed over the target, so whatever ends the
// attempt the target holds the whole old file or the whole new one;
// leftovers of an earlier attempt that was ended are removed first. The
// target keeps its owner and group. Where the directory cannot be written
// but the file can (or the file's owner or group cannot be given to a new
// file), the file is overwritten in place instead, but only when it is
// ours to write and give a mode (or we are root) and the file-size limit
// and the file system's reservation take the new build whole: otherwise it
// is refused with the file unchanged. Either road is refused first when
// the new build is beyond the file-size limit. Every signal that can be
// held is held while it runs; one that would end the program and arrives
// before the rename stops the attempt with the target unchanged, one that
// arrives during an in-place copy waits for its end. Refused when `target`
// does not exist. A file that holds these bytes already is not written
// again. Once the file holds the new build, `start` (when given) starts it
// before the lock is let go; no descriptor open for writing is left on the
// file by then, so the start is not refused. A program found running from
// a file other than `first_seen` (the file as the hand-over began) was
// started by another hand-over: `started_by_another`. Any thread.
install_outcome install_executable(std::string const& source, std::string const& target,
                                   std::function<bool()> const& start = {},
                                   installed_identity const& first_seen = {});
