// Files of the tests: a temporary directory removed at the end, whole-file
// reads and writes, and the /proc facts the tests and benchmarks read.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// A fresh directory under TMPDIR (or /tmp), removed with everything in it at
// the end, even where a test took the write permission away.
class temp_dir {
public:
   explicit temp_dir(std::string const& prefix = "zwl-test");
   ~temp_dir();
   temp_dir(temp_dir const&) = delete;
   temp_dir& operator=(temp_dir const&) = delete;

   fs::path const& path() const { return path_; }
   fs::path operator/(std::string const& name) const { return path_ / name; }
   // The path of a file in the directory, as a string.
   std::string file(std::string const& name) const { return (path_ / name).string(); }

private:
   fs::path path_;
};

// The whole file; empty when it cannot be read.
std::string read_file(fs::path const& path);
// Replaces the file's contents; throws when it cannot.
void write_file(fs::path const& path, std::string const& text);
// Appends in one write, so a reader polling the file never sees half a line.
void append_file(fs::path const& path, std::string const& text);
// The lines of a text, without their ends.
std::vector<std::string> lines_of(std::string const& text);

// /proc: the number of entries of a directory (descriptors, threads); -1
// when it cannot be read.
int count_entries(fs::path const& dir);
// User plus system CPU time of a process in clock ticks; -1 when unreadable.
long long cpu_ticks(pid_t pid);
// The state letter of a process ('R', 'S', 'Z', ...); 0 when it is gone.
char process_state(pid_t pid);
// The parent of a process; -1 when it is gone.
pid_t parent_of(pid_t pid);
// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent);
// The arguments a process was started with.
std::vector<std::string> command_line(pid_t pid);

#ifdef ZWL_BUILD_DIR
// Where a failed test leaves its screenshots: the build tree, not /tmp, so
// that a run leaves nothing behind outside it.
inline fs::path failure_pictures()
{
   fs::path dir = fs::path(ZWL_BUILD_DIR) / "test-failures";
   std::error_code ignored;  // a folder that cannot be made fails the save, which says so
   fs::create_directories(dir, ignored);
   return dir;
}
#endif

}  // namespace test_support
