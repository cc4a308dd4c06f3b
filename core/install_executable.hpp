// Putting a new executable at the installed path, all or nothing.
#pragma once

#include <string>

// How one attempt to install went.
enum class install_outcome {
   installed,          // the installed path holds the new executable, mode 0744
   already_installed,  // it held these very bytes already: nothing was done
   target_busy,        // the old program still runs from the installed path
   failed,             // nothing changed at the installed path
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
// `target` does not exist. Any thread.
install_outcome install_executable(std::string const& source, std::string const& target);
