// Starting a program that outlives its caller.
//
// The program is started by a grandchild: the intermediate child exits at
// once and is reaped here, so the program is re-parented to the system's
// reaper and never becomes our zombie. Whether exec succeeded comes back
// through a close-on-exec pipe: end of file means exec replaced the image
// and closed it; an errno value in the pipe means it failed.
#include "core/os_utils.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Marks every descriptor from 3 on close-on-exec, so the program started
// (during a self-update, the new copy of this program) inherits none of the
// sockets, device handles or display connection this process holds.
// Async-signal-safe.
void close_inherited_descriptors()
{
   if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
      return;
   // Kernels before 5.11 lack the flag: mark them one by one.
   long limit = ::sysconf(_SC_OPEN_MAX);
   if (limit < 0 || limit > 65536)
      limit = 65536;
   for (int fd = 3; fd < limit; ++fd) {
      int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0)
         ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
   }
}

// Async-signal-safe: reports errno to the parent and ends this process.
[[noreturn]] void report_and_exit(int fd, int code)
{
   int error = errno;
   // A few bytes into an empty pipe whose reader is open cannot fail short
   // of a fault, and a child about to exit could do nothing about it.
   ssize_t written = ::write(fd, &error, sizeof error);
   (void)written;
   ::_exit(code);
}

void reap(pid_t pid)
{
   int status = 0;
   while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
      ;
}

}  // namespace

bool launch_detached(std::string const& path, std::vector<std::string> const& args)
{
   // Everything the children need is built before fork: a child of a
   // threaded process may only make async-signal-safe calls.
   std::vector<char*> argv;
   argv.reserve(args.size() + 2);
   argv.push_back(const_cast<char*>(path.c_str()));
   for (std::string const& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
   argv.push_back(nullptr);

   int pipe_fds[2];
   if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
      return false;

   pid_t middle = ::fork();
   if (middle < 0) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      return false;
   }
   if (middle == 0) {
      ::close(pipe_fds[0]);
      pid_t program = ::fork();
      if (program < 0)
         report_and_exit(pipe_fds[1], 1);
      if (program == 0) {
         // The calling thread may block signals; the program must not
         // inherit that mask.
         sigset_t none;
         sigemptyset(&none);
         ::sigprocmask(SIG_SETMASK, &none, nullptr);
         close_inherited_descriptors();
         ::execv(argv[0], argv.data());
         report_and_exit(pipe_fds[1], 127);
      }
      ::_exit(0);
   }

   ::close(pipe_fds[1]);
   reap(middle);

   int child_error = 0;
   ssize_t n;
   do
      n = ::read(pipe_fds[0], &child_error, sizeof child_error);
   while (n < 0 && errno == EINTR);
   ::close(pipe_fds[0]);
   return n == 0;
}
