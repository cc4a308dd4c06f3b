// Putting a new executable at the installed path, all or nothing.
#pragma once

#include <functional>
#include <string>

// How one attempt to install went.
enum class install_outcome {
   installed,          // the installed path holds the new executable, mode 0744, started
   already_installed,  // another hand-over installed these very bytes and runs them
   target_busy,        // the old program still runs from the installed path
   failed,             // nothing changed at the installed path
   start_failed,       // the installed path holds the new executable; starting it failed
};

// Replaces the existing file `target` with a copy of `source`. One attempt
// at a time per installed file: an attempt holds the file's lock from its
// first look until it is done. The copy is written beside the target under
// a name of its own (".<name>.update-XXXXXX"), flushed to disk, given mode
// 0744 and renamed over the target, so whatever ends the attempt the target
// holds the whole old file or the whole new one; leftovers of an earlier
// attempt that was ended are removed first. The target keeps its owner and
// group. Where the directory cannot be written but the file can (or the
// file's owner or group cannot be given to a new file), the file is
// overwritten in place instead, but only when it is ours to write and give
// a mode (or we are root) and the file-size limit and the file system take
// the new build whole: otherwise it is refused with the file unchanged.
// Every signal that can be held is held while it runs; one that would end
// the program and arrives before the rename stops the attempt with the
// target unchanged, one that arrives during an in-place copy waits for its
// end. Refused while a program runs from `target` (its file cannot be
// opened for writing), checked again just before the rename, and when
// `target` does not exist. A file that holds these bytes already is not
// written again. Once the file holds the new build, `start` (when given)
// starts it before the lock is let go, so that a second hand-over to the
// same file finds it running and ends as `already_installed`. Any thread.
install_outcome install_executable(std::string const& source, std::string const& target,
                                   std::function<bool()> const& start = {});
