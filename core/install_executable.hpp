// Putting a new executable at the installed path, all or nothing.
#pragma once

#include <string>

// How one attempt to install went.
enum class install_outcome {
   installed,    // the installed path holds the new executable, mode 0744
   target_busy,  // the old program still runs from the installed path
   failed,       // nothing changed at the installed path
};

// Replaces `target` with a copy of `source`. The copy is written beside the
// target under a name of its own (".<name>.update-XXXXXX"), flushed to disk,
// given mode 0744 and renamed over the target, so whatever ends the attempt
// the target holds the whole old file or the whole new one; leftovers of an
// earlier attempt that was ended are removed first. The target keeps its
// owner and group. Where the directory cannot be written but the file can
// (or the file's owner or group cannot be given to a new file), the file is
// overwritten in place instead. Either way the ending signals are held back while it runs; one
// that arrives before the rename stops the attempt with the target
// unchanged, one that arrives during an in-place copy waits for its end.
// Refused while a program runs from `target` (its file cannot be opened
// for writing). Any thread.
install_outcome install_executable(std::string const& source, std::string const& target);
