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
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
   if (middle < 0)
   {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      return false;
   }
   if (middle == 0)
   {
      ::close(pipe_fds[0]);
      pid_t program = ::fork();
      if (program < 0)
         report_and_exit(pipe_fds[1], 1);
      if (program == 0)
      {
         // The calling thread may block signals; the program must not
         // inherit that mask.
         sigset_t none;
         sigemptyset(&none);
         ::sigprocmask(SIG_SETMASK, &none, nullptr);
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
