// Child processes and temporary directories for the end-to-end tests of the
// main window: every peer is a real program started without a shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Gives the tests their working directories, plain file access, child programs and timed waiting.
// A test builds an environment map, usually from this process's own, and hands it with an argument
// list to a child, which runs until it is waited for or its object is destroyed. Running a program
// to completion is built on the same child object: its output is drained to the end first, then
// its status is collected. Waits measure against a steady clock, so a change of the system time
// neither shortens nor stretches them.
extern char** environ;

namespace controls_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// A fresh directory under the system's temporary directory, removed at the end.
class temp_dir {
public:
   temp_dir()
   {
      // mkdtemp overwrites the six X's in place, so it needs this writable string, which then
      // holds the real name.
      std::string pattern = (fs::temp_directory_path() / "zwl-controls-XXXXXX").string();
      if (!mkdtemp(pattern.data()))
         throw std::runtime_error("mkdtemp failed");
      path_ = pattern;
   }
   ~temp_dir()
   {
      // The error_code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ec;
      fs::remove_all(path_, ec);
   }
   temp_dir(temp_dir const&) = delete;
   temp_dir& operator=(temp_dir const&) = delete;

   fs::path const& path() const { return path_; }
   fs::path operator/(std::string const& name) const { return path_ / name; }

private:
   fs::path path_;
};

inline void write_file(fs::path const& path, std::string const& text)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out << text;
   if (!out)
      throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string, so a caller can poll a log before it
// exists.
inline std::string read_file(fs::path const& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return text.str();
}

// The environment of this process with some variables replaced or added.
using environment = std::map<std::string, std::string>;

inline environment current_environment()
{
   environment env;
   for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      // Only the first '=' separates, so "A=b=c" gives name "A" and value "b=c".
      auto eq = entry.find('=');
      if (eq != std::string::npos)
         env[entry.substr(0, eq)] = entry.substr(eq + 1);
   }
   return env;
}

// A running child. Its stdin and stdout can be pipes to this process; its
// stderr goes to a file (or this process's stderr). Killed when destroyed.
class child_process {
public:
   struct options {
      bool pipe_stdin = false;
      bool pipe_stdout = false;
      std::optional<fs::path> output_file;  // stdout and stderr, when not piped
      std::vector<int> keep_fds;             // passed on at the same numbers
   };

   child_process(std::vector<std::string> argv, environment const& env, options opts)
   {
      int in_pipe[2] = {-1, -1};
      int out_pipe[2] = {-1, -1};
      // Close-on-exec keeps the parent's ends out of the child. A child holding the write end of
      // its own stdin would never see end of file there. The dup2 copies on 0 and 1 do not carry
      // the flag.
      if (opts.pipe_stdin && pipe2(in_pipe, O_CLOEXEC) != 0)
         throw std::runtime_error("pipe failed");
      if (opts.pipe_stdout && pipe2(out_pipe, O_CLOEXEC) != 0)
         throw std::runtime_error("pipe failed");

      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      if (opts.pipe_stdin)
         posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
      else
         posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      if (opts.pipe_stdout)
         posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
      else if (opts.output_file)
         posix_spawn_file_actions_addopen(&actions, 1, opts.output_file->c_str(),
                                          O_WRONLY | O_CREAT | O_APPEND, 0644);
      // stdout and stderr open the file separately, each with its own offset. O_APPEND makes every
      // write go to the end, so neither stream overwrites the other.
      if (opts.output_file)
         posix_spawn_file_actions_addopen(&actions, 2, opts.output_file->c_str(),
                                          O_WRONLY | O_CREAT | O_APPEND, 0644);
      for (int fd : opts.keep_fds)
         posix_spawn_file_actions_adddup2(&actions, fd, fd);  // clears FD_CLOEXEC

      std::vector<char*> args;
      for (auto& a : argv)
         args.push_back(a.data());
      args.push_back(nullptr);
      std::vector<std::string> env_strings;
      for (auto const& [k, v] : env)
         env_strings.push_back(k + "=" + v);
      // Pointers are taken only once env_strings is complete, because a push_back that reallocates
      // could move the characters they point to.
      std::vector<char*> envp;
      for (auto& e : env_strings)
         envp.push_back(e.data());
      envp.push_back(nullptr);

      int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
      posix_spawn_file_actions_destroy(&actions);
      if (opts.pipe_stdin)
         close(in_pipe[0]);
      // While this process held a write end, reading the child's output would never reach end of
      // file, which run() waits for.
      if (opts.pipe_stdout)
         close(out_pipe[1]);
      if (rc != 0)
         throw std::runtime_error("cannot start " + argv[0]);
      stdin_fd_ = in_pipe[1];
      stdout_fd_ = out_pipe[0];
   }

   // SIGKILL cannot be caught, so the waitpid that reaps the child needs no timeout. A child
   // already reaped is skipped, since its pid may by now belong to another process.
   ~child_process()
   {
      if (stdin_fd_ >= 0)
         close(stdin_fd_);
      if (stdout_fd_ >= 0)
         close(stdout_fd_);
      if (!exited_) {
         kill(pid_, SIGKILL);
         int status = 0;
         waitpid(pid_, &status, 0);
      }
   }

   child_process(child_process const&) = delete;
   child_process& operator=(child_process const&) = delete;

   pid_t pid() const { return pid_; }
   int stdout_fd() const { return stdout_fd_; }

   void write_line(std::string const& line)
   {
      std::string data = line + "\n";
      std::size_t done = 0;
      while (done < data.size()) {
         // A pipe may accept only part of the data, so the loop resumes after the bytes already
         // taken.
         ssize_t n = ::write(stdin_fd_, data.data() + done, data.size() - done);
         if (n <= 0)
            throw std::runtime_error("child's stdin closed");
         done += static_cast<std::size_t>(n);
      }
   }

   // The exit status once the child has ended (a signal gives 128 + signal),
   // or nothing when it is still running after the timeout.
   std::optional<int> wait_exit(std::chrono::milliseconds timeout)
   {
      auto until = clock_type::now() + timeout;
      for (;;) {
         // A child can be reaped only once, so later calls answer from the stored status.
         if (exited_)
            return status_;
         int status = 0;
         pid_t r = waitpid(pid_, &status, WNOHANG);
         if (r == pid_) {
            exited_ = true;
            // A child ended by SIGTERM (15) gives 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
         }
         // Tested after waitpid, so a zero timeout still looks once, which running() relies on.
         if (clock_type::now() >= until)
            return std::nullopt;
         std::this_thread::sleep_for(10ms);
      }
   }

   // This may reap the child; its status stays available from wait_exit().
   bool running() { return !wait_exit(0ms).has_value(); }

private:
   pid_t pid_ = -1;
   int stdin_fd_ = -1;
   int stdout_fd_ = -1;
   bool exited_ = false;
   int status_ = 0;
};

// Runs a program to its end and returns its exit status and output.
struct run_result {
   int status = -1;
   std::string output;
};

// Output is read before waiting because a child blocked on a full pipe would never exit. Only
// stdout is captured; stderr stays this process's own. The timeout applies to the reading and then
// afresh to the exit, and an exception kills the child through its destructor.
inline run_result run(std::vector<std::string> argv, environment const& env,
                      std::chrono::milliseconds timeout = 20s)
{
   child_process child(std::move(argv), env, {.pipe_stdout = true});
   run_result result;
   auto until = clock_type::now() + timeout;
   char buf[4096];
   for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
      // This also keeps a negative number from poll, which would take it as no time limit.
      if (left.count() <= 0)
         throw std::runtime_error("program did not end in time");
      pollfd p{child.stdout_fd(), POLLIN, 0};
      int pr = poll(&p, 1, static_cast<int>(left.count()));
      if (pr < 0 && errno == EINTR)
         continue;
      if (pr <= 0)
         continue;
      ssize_t n = ::read(child.stdout_fd(), buf, sizeof buf);
      // Zero means that every write end is closed, usually because the child has ended.
      if (n <= 0)
         break;
      result.output.append(buf, static_cast<std::size_t>(n));
   }
   auto status = child.wait_exit(timeout);
   if (!status)
      throw std::runtime_error("program did not end in time");
   result.status = *status;
   return result;
}

// Polls a condition until it holds or the time is up; returns its last value.
template <typename F>
bool eventually(F&& condition, std::chrono::milliseconds timeout = 5s,
                std::chrono::milliseconds step = 20ms)
{
   // The condition is tested before the deadline, so it runs at least once, even with a zero
   // timeout, and once more after the last sleep.
   auto until = clock_type::now() + timeout;
   for (;;) {
      if (condition())
         return true;
      if (clock_type::now() >= until)
         return false;
      std::this_thread::sleep_for(step);
   }
}

}  // namespace controls_test
