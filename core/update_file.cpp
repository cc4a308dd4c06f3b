#include "core/update_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool owned_regular_file(struct stat const& info)
{
   return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Clears the name for a fresh file. Anything at it that is not our own
// regular file (a link, a directory, another user's file) stops the update:
// in a shared directory it may have been planted.
bool clear_name(std::string const& path)
{
   struct stat info;
   if (::lstat(path.c_str(), &info) != 0)
      return errno == ENOENT;
   if (!owned_regular_file(info))
      return false;
   return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool write_all(int fd, std::string const& bytes)
{
   char const* data = bytes.data();
   std::size_t left = bytes.size();
   while (left > 0)
   {
      ssize_t n = ::write(fd, data, left);
      if (n < 0)
      {
         if (errno == EINTR)
            continue;
         return false;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
   }
   return true;
}

}  // namespace

bool write_update_file(std::string const& path, std::string const& bytes)
{
   if (!clear_name(path))
      return false;

   // O_EXCL with O_CREAT fails on any existing name, a dangling link
   // included, so a name planted since clear_name is never written through.
   int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
   if (fd < 0)
      return false;

   struct stat info;
   bool ok = ::fstat(fd, &info) == 0 && owned_regular_file(info)
      && write_all(fd, bytes)
      // Executable only now that it is complete; fchmod on the open file
      // cannot be redirected by a change of the name.
      && ::fchmod(fd, 0744) == 0;
   if (::close(fd) != 0)
      ok = false;
   // A part-written file must never be started; should the removal fail,
   // the next check clears the name before writing anew.
   if (!ok)
      (void)::unlink(path.c_str());
   return ok;
}
