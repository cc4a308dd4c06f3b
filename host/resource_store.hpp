// The store of files compiled into the program: "resources/fonts" and the
// three font files in it, looked up by path. It knows nothing of fonts.
// Read-only after its first use; any thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace cycfi::elements::resources {

// A file's bytes inside the program's read-only data, valid for the run.
struct byte_range {
   unsigned char const* begin = nullptr;
   unsigned char const* end = nullptr;
   std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

struct entry {
   bool is_directory = false;
   byte_range bytes;                              // files only
   std::map<std::string, entry const*> children;  // directories only
};

// Full path (names joined by single slashes, no leading or trailing slash,
// "" for the root) -> entry, in byte-wise order.
using store_index = std::map<std::string, entry>;

// The store's index, built on the first call (thread-safe) and then fixed.
store_index const* embedded_fs();

// Strips leading and trailing slashes and folds runs of slashes into one.
// "." and ".." are ordinary names and case matters.
std::string normalise_path(std::string path);

// The entry at a path, or null.
entry const* lookup(std::string const& path);

// True when the path names a file (not a directory) in the store.
bool is_file(std::string const& path);

// The bytes of the file at a path. Throws std::system_error with ENOENT,
// carrying the path as given, when there is no such file.
byte_range open(std::string const& path);

}  // namespace cycfi::elements::resources
