// Child processes of the tests: every peer and probe is a real program
// started without a shell. A child always gets the parent-death signal, so a
// test that crashes or times out never leaves its peers running (holding an
// X server, a port or files).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment of a child: name to value.
using environment = std::map<std::string, std::string>;

// The environment of this process.
environment current_environment();

// The file a program name stands for: a path as given, otherwise the first
// executable of that name on the PATH of env.
std::string find_program(std::string const& name, environment const& env);

// A running child. Its stdin and stdout can be pipes to this process; its
// output can go to a file instead (stderr too, unless it has a file of its
// own). Killed when destroyed.
class child_process {
public:
   struct options {
      bool pipe_stdin = false;
      bool pipe_stdout = false;
      std::optional<fs::path> output_file;  // stdout and stderr, when not piped
      std::optional<fs::path> stderr_file;  // stderr alone, truncated first
      std::vector<int> keep_fds;            // passed on at the same numbers
      int stdout_fd = -1;                   // stdout to this descriptor
      bool stderr_to_stdout = false;        // stderr where stdout goes

      static options piped(bool stdin_too)
      {
         options o;
         o.pipe_stdin = stdin_too;
         o.pipe_stdout = true;
         return o;
      }
      static options to_file(fs::path file)
      {
         options o;
         o.output_file = std::move(file);
         return o;
      }
      static options keeping(std::vector<int> fds)
      {
         options o;
         o.keep_fds = std::move(fds);
         return o;
      }
   };

   child_process(std::vector<std::string> argv, environment const& env, options opts);
   ~child_process();
   child_process(child_process const&) = delete;
   child_process& operator=(child_process const&) = delete;

   pid_t pid() const { return pid_; }
   int stdout_fd() const { return stdout_fd_; }

   // Writes a line to the child's stdin; throws when the child closed it.
   void write_line(std::string const& line);
   // Closes the child's stdin (it reads the end).
   void close_stdin();

   // The exit status once the child has ended (a signal gives 128 + signal),
   // or nothing when it is still running after the timeout.
   std::optional<int> wait_exit(std::chrono::milliseconds timeout);
   bool running() { return !wait_exit(0ms).has_value(); }

   // Ends the child at once (when it is still running) and reaps it.
   void kill_now();
   // Asks the child to end (SIGTERM), then kills it after the grace time.
   void stop(std::chrono::milliseconds grace = 5s);

private:
   pid_t pid_ = -1;
   int stdin_fd_ = -1;
   int stdout_fd_ = -1;
   bool exited_ = false;
   int status_ = 0;
};

// Reads a descriptor line by line on a thread of its own (so the writer
// never blocks on a full pipe) and lets tests wait for a line.
class line_reader {
public:
   explicit line_reader(int fd);
   ~line_reader();  // joins: the writer must have closed its end
   line_reader(line_reader const&) = delete;
   line_reader& operator=(line_reader const&) = delete;

   std::vector<std::string> lines() const;
   std::size_t count() const;
   // Whether the writer closed its end.
   bool ended() const;

   // Waits until a line from index `from` on satisfies the test; its index,
   // or nothing when the time ran out or the output ended first.
   std::optional<std::size_t> wait_line(std::function<bool(std::string const&)> const& test,
                                        std::size_t from, std::chrono::milliseconds limit);
   // Waits until the predicate over all lines holds; false on time-out.
   bool wait(std::function<bool(std::vector<std::string> const&)> const& test,
             std::chrono::milliseconds limit);

private:
   void read_lines();

   int fd_;
   mutable std::mutex mutex_;
   std::condition_variable changed_;
   std::vector<std::string> lines_;
   bool ended_ = false;
   std::thread thread_;
};

// Waits for a child of this process (one adopted as a subreaper too) to
// end: its exit status (a signal gives 128 + signal), or nothing when it
// still runs after the timeout.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);

// A program run to its end: its exit status and its output (stdout, and
// stderr when asked for).
struct run_result {
   int status = -1;
   std::string output;
};

// Runs a program to its end; throws when it cannot start or does not end in
// time (it is killed then).
run_result run(std::vector<std::string> argv, environment const& env = current_environment(),
               std::chrono::milliseconds timeout = 60s, bool with_stderr = false);

}  // namespace test_support
