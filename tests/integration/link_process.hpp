// Processes and files for the server link's integration tests: temporary
// directories, whole-file reads and appends, programs run to their end, and
// child processes whose output is read line by line. Header only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace link_test {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

inline std::string read_text(std::string const& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream s;
   s << in.rdbuf();
   return s.str();
}

inline void write_text(std::string const& path, std::string const& text)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out << text;
}

// Appends in one write, so a reader polling the file never sees half a line.
inline void append_text(std::string const& path, std::string const& text)
{
   int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
   if (fd < 0)
      throw std::runtime_error("cannot append to " + path);
   ssize_t n = ::write(fd, text.data(), text.size());
   ::close(fd);
   if (n != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("short write to " + path);
}

inline std::vector<std::string> lines_of(std::string const& text)
{
   std::vector<std::string> lines;
   std::stringstream s(text);
   std::string line;
   while (std::getline(s, line))
      lines.push_back(line);
   return lines;
}

inline std::string hex(std::vector<std::uint8_t> const& bytes)
{
   static char const digits[] = "0123456789abcdef";
   std::string out;
   for (auto b : bytes) {
      out += digits[b >> 4];
      out += digits[b & 15];
   }
   return out;
}

inline std::string hex(std::string const& text)
{
   return hex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Waits until the condition holds or the time is up; returns the condition.
inline bool eventually(std::function<bool()> const& condition,
                       std::chrono::milliseconds limit = 5000ms)
{
   auto deadline = clock::now() + limit;
   for (;;) {
      if (condition())
         return true;
      if (clock::now() >= deadline)
         return false;
      std::this_thread::sleep_for(5ms);
   }
}

class temp_dir {
public:
   temp_dir()
   {
      char const* base = std::getenv("TMPDIR");
      std::string pattern = std::string(base && *base ? base : "/tmp") + "/zwl-link-XXXXXX";
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back(0);
      if (!::mkdtemp(buf.data()))
         throw std::runtime_error("mkdtemp failed");
      path_ = buf.data();
   }
   ~temp_dir()
   {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
   }
   temp_dir(temp_dir const&) = delete;
   temp_dir& operator=(temp_dir const&) = delete;

   std::string const& path() const { return path_; }
   std::string file(std::string const& name) const { return path_ + "/" + name; }

private:
   std::string path_;
};

// Runs a program to its end without a shell; returns its exit status and
// fills out with its standard output.
inline int run_program(std::vector<std::string> const& args, std::string* out = nullptr)
{
   int pipe_fds[2];
   if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
   posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
   std::vector<char*> argv;
   for (auto const& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
   argv.push_back(nullptr);
   pid_t pid;
   int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
   posix_spawn_file_actions_destroy(&actions);
   ::close(pipe_fds[1]);
   if (rc != 0) {
      ::close(pipe_fds[0]);
      throw std::runtime_error("cannot start " + args[0]);
   }
   std::string text;
   char buf[4096];
   ssize_t n;
   while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0)
         text.append(buf, static_cast<std::size_t>(n));
   ::close(pipe_fds[0]);
   int status = 0;
   while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
   }
   if (out)
      *out = text;
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child process with a pipe to its standard input and its standard output
// read line by line by a thread of its own (so it can never block on a full
// pipe). Ended with SIGTERM, then SIGKILL, when destroyed.
class child_process {
public:
   child_process(std::vector<std::string> const& args, std::vector<std::string> const& env,
                 std::string const& stderr_path)
   {
      int in[2], out[2];
      if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
         throw std::runtime_error("pipe failed");
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      std::vector<char*> argv, envp;
      for (auto const& a : args)
         argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (auto const& e : env)
         envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
      posix_spawn_file_actions_destroy(&actions);
      ::close(in[0]);
      ::close(out[1]);
      if (rc != 0) {
         ::close(in[1]);
         ::close(out[0]);
         throw std::runtime_error("cannot start " + args[0]);
      }
      stdin_ = in[1];
      stdout_ = out[0];
      reader_ = std::thread([this] { read_lines(); });
   }

   ~child_process()
   {
      stop();
      if (stdin_ >= 0)
         ::close(stdin_);
      reader_.join();
      ::close(stdout_);
   }

   pid_t pid() const { return pid_; }

   void write_line(std::string const& line)
   {
      std::string text = line + "\n";
      std::size_t done = 0;
      while (done < text.size()) {
         ssize_t n = ::write(stdin_, text.data() + done, text.size() - done);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0)
            throw std::runtime_error("child's stdin closed");
         done += static_cast<std::size_t>(n);
      }
   }

   // Every line so far.
   std::vector<std::string> lines() const
   {
      std::lock_guard lock(mutex_);
      return lines_;
   }

   // Waits until a line from index from on satisfies the test; returns its
   // index, or -1 when the time is up.
   int wait_line(std::function<bool(std::string const&)> const& test, std::size_t from = 0,
                 std::chrono::milliseconds limit = 5000ms)
   {
      std::unique_lock lock(mutex_);
      auto deadline = clock::now() + limit;
      std::size_t i = from;
      for (;;) {
         for (; i < lines_.size(); ++i)
            if (test(lines_[i]))
               return static_cast<int>(i);
         if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && i == lines_.size())
            return -1;
      }
   }

   // Waits for the child to end by itself: its exit status, -1 when a signal
   // ended it, nullopt when the time ran out (the child then still runs).
   std::optional<int> wait_exit(std::chrono::milliseconds limit = 5000ms)
   {
      auto deadline = clock::now() + limit;
      for (;;) {
         int status = 0;
         if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
         }
         if (pid_ <= 0 || clock::now() >= deadline)
            return std::nullopt;
         std::this_thread::sleep_for(10ms);
      }
   }

   // Ends the child; idempotent.
   void stop()
   {
      if (pid_ <= 0)
         return;
      ::kill(pid_, SIGTERM);
      int status;
      for (int i = 0; i < 200; ++i) {
         if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return;
         }
         std::this_thread::sleep_for(10ms);
      }
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
   }

private:
   void read_lines()
   {
      std::string partial;
      char buf[65536];
      for (;;) {
         ssize_t n = ::read(stdout_, buf, sizeof buf);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0)
            break;
         partial.append(buf, static_cast<std::size_t>(n));
         std::size_t end;
         std::lock_guard lock(mutex_);
         while ((end = partial.find('\n')) != std::string::npos) {
            lines_.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
         }
         cv_.notify_all();
      }
   }

   pid_t pid_ = 0;
   int stdin_ = -1;
   int stdout_ = -1;
   mutable std::mutex mutex_;
   std::condition_variable cv_;
   std::vector<std::string> lines_;
   std::thread reader_;
};

}  // namespace link_test
