// Child processes: fork and exec without a shell, the parent-death signal
// set in every child.
#include "tests/support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_support {

using clock_type = std::chrono::steady_clock;

environment current_environment()
{
   environment env;
   for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      // Only the first '=' separates, so "A=b=c" becomes A with the value "b=c".
      auto eq = entry.find('=');
      if (eq != std::string::npos)
         env[entry.substr(0, eq)] = entry.substr(eq + 1);
   }
   return env;
}

std::string find_program(std::string const& name, environment const& env)
{
   if (name.find('/') != std::string::npos)
      return name;
   auto path = env.count("PATH") ? env.at("PATH") : std::string("/usr/bin:/bin");
   std::istringstream dirs(path);
   for (std::string dir; std::getline(dirs, dir, ':');) {
      // An empty PATH entry means the current directory. When no candidate fits, the bare name
      // goes back to the caller; if execve then fails on it, the child ends with 127.
      auto candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0)
         return candidate;
   }
   return name;
}

// Everything that allocates or opens files is done before the fork; the child only rearranges
// descriptors and signals and calls execve. A failed execve is not reported here: the constructor
// succeeds and the child's exit status is 127.
child_process::child_process(std::vector<std::string> argv, environment const& env, options opts)
{
   if (argv.empty())
      throw std::runtime_error("no program to start");
   int in_pipe[2] = {-1, -1};
   int out_pipe[2] = {-1, -1};
   // Close-on-exec keeps these ends out of other children; one that inherited a write end would
   // hold back the end of file. The child's own copies on 0 and 1 come from dup2, which does not
   // carry the flag over.
   if (opts.pipe_stdin && pipe2(in_pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
   if (opts.pipe_stdout && pipe2(out_pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");

   std::vector<char*> args;
   for (auto& a : argv)
      args.push_back(a.data());
   args.push_back(nullptr);
   std::vector<std::string> env_strings;
   for (auto const& [k, v] : env)
      env_strings.push_back(k + "=" + v);
   // The pointers refer into env_strings, so they are taken only once that vector is complete;
   // growing it later could move the strings.
   std::vector<char*> envp;
   for (auto& e : env_strings)
      envp.push_back(e.data());
   envp.push_back(nullptr);
   int out_fd = -1;
   if (opts.output_file)
      out_fd = ::open(opts.output_file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
   int err_fd = -1;
   if (opts.stderr_file)
      err_fd = ::open(opts.stderr_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
   // The program to run, looked up on the child's PATH before forking (only
   // async-signal-safe calls may follow the fork).
   std::string program = find_program(argv[0], env);
   // Taken before the fork so that the child can tell whether its parent died before prctl took
   // effect: the death signal covers only later deaths, and by then getppid() names another
   // process.
   pid_t parent = getpid();

   pid_ = fork();
   if (pid_ == 0) {
      // A peer must not outlive a test that dies (a crash, a time-out): it
      // would hold on to its X server, port and files.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent)
         _exit(127);
      // Each child starts with every signal at its default and none
      // blocked, whatever the suite was started with (`nohup` ignores
      // SIGHUP): tests that signal their peers rely on it.
      struct sigaction default_action {};
      default_action.sa_handler = SIG_DFL;
      for (int sig = 1; sig < NSIG; ++sig)
         if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &default_action, nullptr);  // numbers the kernel refuses stay as they are
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // Without a pipe the child reads from /dev/null and meets the end of its input at once. For
      // stdout the pipe comes first, then stdout_fd, then output_file; with none of them it stays
      // inherited.
      dup2(opts.pipe_stdin ? in_pipe[0] : null_fd, 0);
      if (opts.pipe_stdout)
         dup2(out_pipe[1], 1);
      else if (opts.stdout_fd >= 0)
         dup2(opts.stdout_fd, 1);
      else if (out_fd >= 0)
         dup2(out_fd, 1);
      // This follows the stdout set-up because dup2(1, 2) copies whatever 1 refers to at that
      // moment.
      if (opts.stderr_to_stdout)
         dup2(1, 2);
      else if (err_fd >= 0)
         dup2(err_fd, 2);
      else if (out_fd >= 0)
         dup2(out_fd, 2);
      // The flag is cleared after the fork, in the child's own descriptor table, so the parent's
      // descriptors stay close-on-exec for its other children.
      for (int fd : opts.keep_fds) {
         int flags = fcntl(fd, F_GETFD);
         if (flags >= 0)
            fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
      }
      execve(program.c_str(), args.data(), envp.data());
      // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
      // otherwise be run and flushed twice.
      _exit(127);
   }
   int rc = pid_ < 0 ? errno : 0;
   for (int fd : {out_fd, err_fd, null_fd})
      if (fd >= 0)
         close(fd);
   // The parent gives up the child's ends: keeping out_pipe[1] open would mean that reads from the
   // child's stdout never reach end of file.
   if (opts.pipe_stdin)
      close(in_pipe[0]);
   if (opts.pipe_stdout)
      close(out_pipe[1]);
   if (rc != 0) {
      if (opts.pipe_stdin)
         close(in_pipe[1]);
      if (opts.pipe_stdout)
         close(out_pipe[0]);
      throw std::runtime_error("cannot start " + argv[0]);
   }
   stdin_fd_ = in_pipe[1];
   stdout_fd_ = out_pipe[0];
}

child_process::~child_process()
{
   close_stdin();
   kill_now();
   if (stdout_fd_ >= 0)
      close(stdout_fd_);
}

void child_process::write_line(std::string const& line)
{
   std::string data = line + "\n";
   std::size_t done = 0;
   // A pipe may take only part of the data, so the loop goes on from the first unwritten byte.
   // After close_stdin() the descriptor is -1 and the write fails, which throws.
   while (done < data.size()) {
      ssize_t n = ::write(stdin_fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         throw std::runtime_error("the child's stdin is closed");
      done += static_cast<std::size_t>(n);
   }
}

void child_process::close_stdin()
{
   if (stdin_fd_ >= 0)
      close(stdin_fd_);
   stdin_fd_ = -1;
}

// Reaps the child and returns its exit code, or 128 plus the signal number: SIGTERM (15) gives
// 143. Nothing is returned at the time limit or when there is no such child to wait for. The child
// is tested before the clock, so a timeout of zero still makes one check.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout)
{
   auto until = clock_type::now() + timeout;
   for (;;) {
      int status = 0;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid)
         return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (r < 0 && errno != EINTR)
         return std::nullopt;
      if (clock_type::now() >= until)
         return std::nullopt;
      // Reaping has no descriptor to wait on: poll the child briefly.
      std::this_thread::sleep_for(5ms);
   }
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds timeout)
{
   if (exited_)
      return status_;
   // A child can be reaped only once, so its status is kept for later calls. After a time-out
   // exited_ stays false and the caller may wait again.
   auto status = wait_for_exit(pid_, timeout);
   if (status) {
      exited_ = true;
      status_ = *status;
   }
   return status;
}

void child_process::kill_now()
{
   // Once reaped, the number may belong to another process, and kill() with 0 or a negative pid
   // addresses whole groups.
   if (exited_ || pid_ <= 0)
      return;
   kill(pid_, SIGKILL);
   int status = 0;
   while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
   exited_ = true;
   status_ = 128 + SIGKILL;
}

void child_process::stop(std::chrono::milliseconds grace)
{
   if (exited_ || pid_ <= 0)
      return;
   kill(pid_, SIGTERM);
   if (!wait_exit(grace))
      kill_now();
}

line_reader::line_reader(int fd) : fd_(fd), thread_([this] { read_lines(); }) {}

line_reader::~line_reader()
{
   // The join returns only when read_lines() has met end of file or a read error, so whoever holds
   // the write end must close it first.
   if (thread_.joinable())
      thread_.join();
}

void line_reader::read_lines()
{
   std::string partial;
   char buf[65536];
   for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         break;
      partial.append(buf, static_cast<std::size_t>(n));
      std::lock_guard lock(mutex_);
      // Cuts off complete lines and keeps the rest for the next read: "ab\ncd" stores "ab", and a
      // following "e\n" completes "cde".
      for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
         lines_.push_back(partial.substr(0, end));
         partial.erase(0, end + 1);
      }
      changed_.notify_all();
   }
   std::lock_guard lock(mutex_);
   // Set under the mutex, so a waiter cannot miss it between its check and its sleep.
   ended_ = true;
   changed_.notify_all();
}

std::vector<std::string> line_reader::lines() const
{
   std::lock_guard lock(mutex_);
   return lines_;
}

std::size_t line_reader::count() const
{
   std::lock_guard lock(mutex_);
   return lines_.size();
}

bool line_reader::ended() const
{
   std::lock_guard lock(mutex_);
   return ended_;
}

std::optional<std::size_t>
line_reader::wait_line(std::function<bool(std::string const&)> const& test, std::size_t from,
                       std::chrono::milliseconds limit)
{
   std::unique_lock lock(mutex_);
   auto deadline = clock_type::now() + limit;
   // Kept across wake-ups, so each line is tested once. A caller can continue after a match by
   // passing the returned index + 1.
   std::size_t i = from;
   for (;;) {
      for (; i < lines_.size(); ++i)
         if (test(lines_[i]))
            return i;
      if (ended_)
         return std::nullopt;
      // Lines that arrived together with the time-out still get tested: only with nothing new does
      // it give up.
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && i == lines_.size())
         return std::nullopt;
   }
}

bool line_reader::wait(std::function<bool(std::vector<std::string> const&)> const& test,
                       std::chrono::milliseconds limit)
{
   std::unique_lock lock(mutex_);
   // The test sees the whole list under the lock, at once and again after each change, so
   // read_lines() cannot add lines while it runs.
   return changed_.wait_for(lock, limit, [&] { return test(lines_); });
}

run_result run(std::vector<std::string> argv, environment const& env,
               std::chrono::milliseconds timeout, bool with_stderr)
{
   auto opts = child_process::options::piped(false);
   opts.stderr_to_stdout = with_stderr;
   // Copied for the error messages before argv is moved away.
   auto name = argv.empty() ? std::string() : argv[0];
   child_process child(std::move(argv), env, opts);
   run_result result;
   auto until = clock_type::now() + timeout;
   char buf[4096];
   for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
      if (left.count() <= 0) {
         child.kill_now();
         throw std::runtime_error(name + " did not end within " + std::to_string(timeout.count()) +
                                  " ms");
      }
      pollfd p{child.stdout_fd(), POLLIN, 0};
      int pr = poll(&p, 1, static_cast<int>(left.count()));
      // A time-out or an interrupted poll goes back to the top, where the deadline is checked.
      if (pr <= 0)
         continue;
      ssize_t n = ::read(child.stdout_fd(), buf, sizeof buf);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         break;
      result.output.append(buf, static_cast<std::size_t>(n));
   }
   auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
   // End of file only means that stdout was closed; the child may still be ending. It gets at
   // least a second, even when just 3 ms are left. If that fails, the destructor kills it.
   auto status = child.wait_exit(std::max(left, 1000ms));
   if (!status)
      throw std::runtime_error(name + " did not end in time");
   result.status = *status;
   return result;
}

}  // namespace test_support
