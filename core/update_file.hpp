// The downloaded update's file in the shared temporary directory.
#pragma once

#include <string>

// Stores the verified executable at `path` so that no other local user can
// plant or swap it: a symbolic link, a non-regular file or a file owned by
// someone else at that name is refused, never followed or reused; an own
// earlier copy is removed and the file is created fresh (exclusive create,
// no link following) with owner-only permissions; it gets its execute bits
// (0744) only once every byte is written. False when any step fails; a
// partly written file is removed. Any thread.
bool write_update_file(std::string const& path, std::string const& bytes);
