#include "core/os_utils.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

std::string app_id() { return "Zovik-Wattlane"; }

std::string own_exe_path()
{
   char buffer[4096];
   ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
   // A full buffer may hold a cut-off path, which would name another file.
   if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
      return ".";
   return std::string(buffer, static_cast<std::size_t>(n));
}

std::string temp_dir()
{
   char const* value = std::getenv("TMPDIR");
   return value ? std::string(value) : std::string("/tmp/");
}

std::string join_path(std::string const& dir, std::string const& name)
{
   if (dir.empty() || dir.back() == '/')
      return dir + name;
   return dir + "/" + name;
}

bool copy_over(std::string const& source, std::string const& target)
{
   std::error_code error;
   std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                              error);
   return !error;
}

int make_executable(std::string const& path) { return ::chmod(path.c_str(), 0744); }

bool remove_file(std::string const& path) { return std::remove(path.c_str()) == 0; }

void sleep_seconds(unsigned seconds)
{
   timespec left{static_cast<std::time_t>(seconds), 0};
   // Only an interruption by a signal leaves time to sleep; any other error
   // (an invalid value cannot occur here) ends the pause.
   while (::nanosleep(&left, &left) != 0 && errno == EINTR)
      ;
}
