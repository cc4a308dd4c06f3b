#include "core/update_file.hpp"

#include <cerrno>
#include <list>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files being written, for the program's end. The lock orders every
// creation, completion and removal against end_downloads: a file is either
// listed here or finished, never both or neither while it exists.
struct open_file {
   std::string path;
   dev_t device;
   ino_t inode;
};
std::mutex files_lock;
std::list<open_file> open_files;  // under files_lock
bool ending = false;              // under files_lock: end_downloads has run

// Unlinks the name only while it still holds that file: two checks may
// download at once, and the later one's open replaces the earlier one's file
// at the name, so a writer removes only its own file.
void remove_if_same(std::string const& path, dev_t device, ino_t inode)
{
   struct stat info;
   if (::lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
      (void)::unlink(path.c_str());
}

void forget(dev_t device, ino_t inode)
{
   open_files.remove_if([&](open_file const& f) { return f.device == device && f.inode == inode; });
}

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

bool write_all(int fd, char const* data, std::size_t left)
{
   while (left > 0) {
      ssize_t n = ::write(fd, data, left);
      if (n < 0) {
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

update_file_writer::update_file_writer(std::string path) : path_(std::move(path)) {}

update_file_writer::~update_file_writer() { discard(); }

bool update_file_writer::open()
{
   std::lock_guard lock(files_lock);
   if (ending || fd_ >= 0 || !clear_name(path_))
      return false;

   // O_EXCL with O_CREAT fails on any existing name, a dangling link
   // included, so a name planted since clear_name is never written through.
   fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
   if (fd_ < 0)
      return false;
   struct stat info;
   if (::fstat(fd_, &info) != 0 || !owned_regular_file(info)) {
      // Just made by this exclusive create, so the name is still ours to
      // remove; the results are not examined for the reason in discard.
      (void)::close(std::exchange(fd_, -1));
      (void)::unlink(path_.c_str());
      return false;
   }
   device_ = info.st_dev;
   inode_ = info.st_ino;
   open_files.push_back({path_, device_, inode_});
   return true;
}

void update_file_writer::remove_own_file() const { remove_if_same(path_, device_, inode_); }

bool update_file_writer::write(char const* data, std::size_t size)
{
   return fd_ >= 0 && write_all(fd_, data, size);
}

bool update_file_writer::finish()
{
   std::lock_guard lock(files_lock);
   if (fd_ < 0)
      return false;
   forget(device_, inode_);
   // Executable only now that it is complete; fchmod on the open file
   // cannot be redirected by a change of the name. A program that is ending
   // starts no new copy: the file goes.
   bool ok = !ending && ::fchmod(fd_, 0744) == 0;
   int const fd = std::exchange(fd_, -1);
   if (::close(fd) != 0)
      ok = false;
   if (!ok)
      remove_own_file();
   return ok;
}

void update_file_writer::discard()
{
   std::lock_guard lock(files_lock);
   if (fd_ < 0)
      return;
   forget(device_, inode_);
   (void)::close(std::exchange(fd_, -1));  // the file goes anyway
   // A part-written or unverified file must never be started; should the
   // removal fail, the next check clears the name before writing anew.
   remove_own_file();
}

void update_file_writer::withdraw() const
{
   std::lock_guard lock(files_lock);
   if (fd_ < 0 && inode_ != 0)
      remove_own_file();
}

void end_downloads()
{
   std::lock_guard lock(files_lock);
   ending = true;
   // The writers' descriptors stay open: a thread still writing writes into
   // the removed file, which goes with the process.
   for (auto const& f : open_files)
      remove_if_same(f.path, f.device, f.inode);
   open_files.clear();
}
