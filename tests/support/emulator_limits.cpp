#include "tests/support/emulator_limits.hpp"

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <cerrno>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

namespace {

bool try_running_executable()
{
   temp_dir dir("zwl-limits");
   std::string const copy = dir.file("sleeper");
   fs::copy_file(find_program("sleep", current_environment()), copy);
   fs::permissions(copy, fs::perms::owner_all);
   child_process sleeper({copy, "60"}, current_environment(), child_process::options{});
   // Started once its file is mapped (by the kernel, or by an emulator that
   // loads it itself).
   std::string const maps = "/proc/" + std::to_string(sleeper.pid()) + "/maps";
   wait_for("the probe program to start from " + copy,
            [&] { return read_file(maps).find(copy) != std::string::npos; });
   int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
   bool const refused = fd < 0 && errno == ETXTBSY;
   if (fd >= 0)
      ::close(fd);
   sleeper.kill_now();
   return refused;
}

}  // namespace

bool running_executable_refuses_writes()
{
   static bool const refuses = try_running_executable();
   return refuses;
}

}  // namespace test_support
