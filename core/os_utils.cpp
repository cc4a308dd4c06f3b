#include "core/os_utils.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

std::string app_id() { return "Zovik-Wattlane"; }

namespace {

// What the kernel adds to the link's text once the file has no name left.
constexpr std::string_view unlinked_suffix = " (deleted)";

std::string read_own_exe_path()
{
   char buffer[4096];
   ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
   // A full buffer may hold a cut-off path, which would name another file.
   if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
      return ".";
   std::string const text(buffer, static_cast<std::size_t>(n));
   bool const marked = text.size() > unlinked_suffix.size() && text.ends_with(unlinked_suffix);
   struct stat running, named;
   if (::stat(text.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
      // Not marked, the text is the file's name (an emulator may show its
      // own file behind the link, so the file is not compared). Marked, it
      // is the name only when the file there is the running one.
      if (!marked || (::stat("/proc/self/exe", &running) == 0 && running.st_dev == named.st_dev &&
                      running.st_ino == named.st_ino))
         return text;
   }
   // The running file was replaced or removed: its path still names the
   // installed program when a regular file is there.
   if (marked) {
      std::string const path = text.substr(0, text.size() - unlinked_suffix.size());
      if (::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode))
         return path;
   }
   return ".";
}

}  // namespace

std::string own_exe_path()
{
   static std::string const path = read_own_exe_path();
   return path;
}

void remember_own_exe_path() { (void)own_exe_path(); }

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
