#include "core/install_executable.hpp"

#include "core/end_signals.hpp"
#include "core/os_utils.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char const beside_marker[] = ".update-";

// The installed file itself: a link at the path is followed, as an
// overwrite would, so the link stays and its target is replaced.
std::string resolved(std::string const& path)
{
   char buffer[PATH_MAX];
   return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Whether the old program has let go of the installed file. A file that
// runs cannot be opened for writing (ETXTBSY); opening it without
// truncation changes nothing. A missing file is no obstacle; any other
// refusal (no write permission, not a regular file) fails the attempt, as
// the overwrite would have.
install_outcome check_released(std::string const& target)
{
   int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
   if (fd < 0) {
      if (errno == ENOENT)
         return install_outcome::installed;
      return errno == ETXTBSY ? install_outcome::target_busy : install_outcome::failed;
   }
   struct stat info;
   bool const regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
   (void)::close(fd);  // opened only to ask; nothing was written
   return regular ? install_outcome::installed : install_outcome::failed;
}

// Removes what an ended attempt left beside the target: only our own
// regular files named ".<name>.update-" and six characters.
void remove_leftovers(std::string const& dir, std::string const& name)
{
   std::string const prefix = "." + name + beside_marker;
   DIR* listing = ::opendir(dir.c_str());
   if (!listing)
      return;
   while (dirent* entry = ::readdir(listing)) {
      std::string const file = entry->d_name;
      if (file.size() != prefix.size() + 6 || file.compare(0, prefix.size(), prefix) != 0)
         continue;
      struct stat info;
      if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
         (void)::unlinkat(::dirfd(listing), entry->d_name, 0);  // the next attempt tries again
   }
   (void)::closedir(listing);
}

bool write_whole(int fd, char const* data, std::size_t left)
{
   while (left > 0) {
      ssize_t n = ::write(fd, data, left);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      left -= static_cast<std::size_t>(n);
   }
   return true;
}

bool copy_contents(int from, int to)
{
   char buffer[64 * 1024];
   for (;;) {
      ssize_t n = ::read(from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         return false;
      if (n == 0)
         return true;
      if (!write_whole(to, buffer, static_cast<std::size_t>(n)))
         return false;
   }
}

// Writes the new file beside the target and renames it over the target.
// False, with nothing left beside, when any step fails; `in_place_only` is
// set when only an overwrite in place can do: the directory cannot be
// written, or the installed file belongs to an owner or group that a new
// file of ours cannot be given.
bool replace_beside(std::string const& source, std::string const& target, bool& in_place_only)
{
   std::filesystem::path const path(target);
   std::string const dir = path.has_parent_path() ? path.parent_path().string() : ".";
   std::string const name = path.filename().string();
   remove_leftovers(dir, name);

   int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
   if (in < 0)
      return false;
   std::string beside = dir + "/." + name + beside_marker + "XXXXXX";
   int out = ::mkostemp(beside.data(), O_CLOEXEC);
   if (out < 0) {
      in_place_only = errno == EACCES || errno == EPERM || errno == EROFS;
      (void)::close(in);
      return false;
   }
   // The installed file keeps its owner and group, as an overwrite would.
   struct stat old_file, new_file;
   if (::stat(target.c_str(), &old_file) == 0 && ::fstat(out, &new_file) == 0 &&
       (old_file.st_uid != new_file.st_uid || old_file.st_gid != new_file.st_gid) &&
       ::fchown(out, old_file.st_uid, old_file.st_gid) != 0) {
      in_place_only = true;
      (void)::close(in);
      (void)::close(out);
      (void)::unlink(beside.c_str());
      return false;
   }
   bool ok = copy_contents(in, out) && ::fchmod(out, 0744) == 0 && ::fsync(out) == 0;
   (void)::close(in);  // read only
   if (::close(out) != 0)
      ok = false;
   // A signal that ends the program arrived while the file was written:
   // the old program stays, whole.
   if (!ok || end_requested() || ::rename(beside.c_str(), target.c_str()) != 0) {
      (void)::unlink(beside.c_str());  // should it stay, the next attempt removes it
      return false;
   }
   // The rename itself reaches the disk with the directory.
   int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (dir_fd >= 0) {
      (void)::fsync(dir_fd);  // the new file is in place either way
      (void)::close(dir_fd);
   }
   return true;
}

}  // namespace

install_outcome install_executable(std::string const& source, std::string const& target)
{
   install_outcome const released = check_released(target);
   if (released != install_outcome::installed)
      return released;
   std::string const installed = resolved(target);

   end_signals_hold const hold;
   bool in_place_only = false;
   if (replace_beside(source, installed, in_place_only))
      return install_outcome::installed;
   if (!in_place_only || end_requested())
      return install_outcome::failed;
   // Only the file itself can take the new build: overwrite it in place.
   // A power cut or a full disk can still cut this copy short; a signal
   // cannot.
   if (!copy_over(source, installed))
      return install_outcome::failed;
   (void)make_executable(installed);  // a copy left without it fails to start, which is reported
   return install_outcome::installed;
}
