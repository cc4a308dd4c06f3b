#include "core/install_executable.hpp"

#include "core/end_signals.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char const beside_marker[] = ".update-";
mode_t const installed_mode = 0744;

// Closes a descriptor when it goes out of scope.
class descriptor final {
public:
   explicit descriptor(int fd = -1) : fd_(fd) {}
   ~descriptor() { reset(); }
   descriptor(descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
   descriptor(descriptor const&) = delete;
   descriptor& operator=(descriptor const&) = delete;
   int get() const { return fd_; }
   bool valid() const { return fd_ >= 0; }
   // Gives the descriptor up without closing it.
   int release()
   {
      int const fd = fd_;
      fd_ = -1;
      return fd;
   }
   void reset(int fd = -1)
   {
      if (fd_ >= 0)
         (void)::close(fd_);  // read only, or nothing written is kept
      fd_ = fd;
   }
   // Closes it now; false when the close reports an error of the writes.
   bool close()
   {
      int const fd = fd_;
      fd_ = -1;
      return ::close(fd) == 0;
   }

private:
   int fd_;
};

// The installed file itself: a link at the path is followed, as an
// overwrite would, so the link stays and its target is replaced. Empty
// when nothing is there: an update never creates the installed program.
std::string resolved(std::string const& path)
{
   char buffer[PATH_MAX];
   return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool same_file(struct stat const& a, struct stat const& b)
{
   return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether flock's error says that the file system cannot lock at all (NFS
// emulates flock with byte-range locks and refuses an exclusive one on a
// descriptor opened for reading), rather than that someone holds the lock.
bool locks_unsupported(int error)
{
   return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

// Takes the lock of an open file without waiting: 0, or flock's error.
int try_lock(int fd)
{
   while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      if (errno != EINTR)
         return errno;
   return 0;
}

// The installed file, open for reading, and whether its lock is ours.
struct installed_lock {
   descriptor fd;
   install_outcome state = install_outcome::failed;  // installed: go on; or why not
};

// Opens the installed file for reading and takes its lock, which every
// hand-over to it holds until it is done: so one copy at a time checks,
// writes and renames. A lock that is taken already (by another hand-over,
// or by anyone who can read the file) makes this attempt busy: nobody can
// hold an update back for longer than its attempts. Where the file system
// cannot lock, the attempt goes on without the lock. `state` is `failed`
// when the file is missing or cannot be read.
installed_lock lock_installed(std::string const& installed)
{
   installed_lock out;
   // A few rounds at most: each one means that another hand-over renamed a
   // new file over the path between our open and our lock.
   for (int round = 0; round < 3; ++round) {
      out.fd.reset(::open(installed.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!out.fd.valid()) {
         out.state = install_outcome::failed;
         return out;
      }
      int const error = try_lock(out.fd.get());
      if (error == EWOULDBLOCK) {
         out.state = install_outcome::target_busy;
         return out;
      }
      if (error != 0 && !locks_unsupported(error)) {
         out.state = install_outcome::failed;
         return out;
      }
      struct stat locked, now;
      if (::fstat(out.fd.get(), &locked) != 0) {
         out.state = install_outcome::failed;
         return out;
      }
      if (error != 0 || (::stat(installed.c_str(), &now) == 0 && same_file(locked, now))) {
         out.state = install_outcome::installed;
         return out;
      }
   }
   out.state = install_outcome::target_busy;
   return out;
}

// Whether the old program has let go of the installed file. A file that
// runs cannot be opened for writing (ETXTBSY); opening it without
// truncation changes nothing. Any other refusal (no write permission, not a
// regular file) fails the attempt.
install_outcome check_released(std::string const& target)
{
   int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
   if (fd < 0)
      return errno == ETXTBSY ? install_outcome::target_busy : install_outcome::failed;
   struct stat info;
   bool const regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
   (void)::close(fd);  // opened only to ask; nothing was written
   return regular ? install_outcome::installed : install_outcome::failed;
}

bool read_whole(int fd, char* data, std::size_t size, off_t at)
{
   while (size > 0) {
      ssize_t n = ::pread(fd, data, size, at);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      size -= static_cast<std::size_t>(n);
      at += n;
   }
   return true;
}

// Whether the two files hold the same bytes.
bool same_contents(int a, int b)
{
   struct stat sa, sb;
   if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
      return false;
   std::size_t const chunk = 64 * 1024;
   std::vector<char> left(chunk), right(chunk);
   for (off_t at = 0; at < sa.st_size;) {
      std::size_t const n =
         static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(chunk), sa.st_size - at));
      if (!read_whole(a, left.data(), n, at) || !read_whole(b, right.data(), n, at) ||
          std::memcmp(left.data(), right.data(), n) != 0)
         return false;
      at += static_cast<off_t>(n);
   }
   return true;
}

// Whether `name` is one that mkostemp makes from ".<installed>.update-XXXXXX".
bool leftover_name(std::string const& name, std::string const& prefix)
{
   if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
      return false;
   for (std::size_t i = prefix.size(); i < name.size(); ++i) {
      char const c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
         return false;
   }
   return true;
}

// Removes what an ended attempt left beside the target: regular files of
// ours (or, when we are root, of the installed file's owner, whom root's
// attempts give them to) under a name that mkostemp makes.
void remove_leftovers(std::string const& dir, std::string const& name, uid_t installed_owner)
{
   std::string const prefix = "." + name + beside_marker;
   DIR* listing = ::opendir(dir.c_str());
   if (!listing)
      return;
   uid_t const self = ::geteuid();
   while (dirent* entry = ::readdir(listing)) {
      if (!leftover_name(entry->d_name, prefix))
         continue;
      struct stat info;
      if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode) &&
          (info.st_uid == self || (self == 0 && info.st_uid == installed_owner)))
         (void)::unlinkat(::dirfd(listing), entry->d_name, 0);  // the next attempt tries again
   }
   (void)::closedir(listing);
}

bool write_whole(int fd, char const* data, std::size_t left, off_t at)
{
   while (left > 0) {
      ssize_t n = ::pwrite(fd, data, left, at);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      left -= static_cast<std::size_t>(n);
      at += n;
   }
   return true;
}

// Copies the whole of `from` into `to` from its start; the bytes of `to`
// past the copied length stay.
bool copy_contents(int from, int to)
{
   char buffer[64 * 1024];
   for (off_t at = 0;;) {
      ssize_t n = ::pread(from, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         return false;
      if (n == 0)
         return true;
      if (!write_whole(to, buffer, static_cast<std::size_t>(n), at))
         return false;
      at += n;
   }
}

// Whether the file system holds `size` bytes for the open file `fd` before
// a byte of it changes (the file's length stays). A file system that cannot
// reserve space ahead cannot promise it: the copy's bytes may reach blocks
// the old file never had (a hole, or the end of its last block), and a full
// disk would stop the copy half-way.
bool reserve(int fd, off_t size)
{
   if (size == 0)
      return true;
   int error;
   do
      error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
   while (error == EINTR);
   return error == 0;
}

// Whether the file-size limit lets a file grow to `size` bytes (beyond it a
// write fails part-way and SIGXFSZ is raised).
bool size_allowed(off_t size)
{
   struct rlimit limit;
   return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
          static_cast<std::uintmax_t>(size) <= static_cast<std::uintmax_t>(limit.rlim_cur);
}

// Opens the file that `out` is open on for reading only and takes its lock:
// the lock must not keep a descriptor open for writing, which would stop
// the new program from starting (ETXTBSY). Nobody else knows the file yet,
// so the lock is free; where the file system cannot lock, the descriptor
// is left invalid and the hand-over goes on without it. False when the file
// cannot be opened again.
bool lock_new_file(int out, std::string const& path, descriptor& lock)
{
   descriptor reader(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
   struct stat written, opened;
   if (!reader.valid() || ::fstat(out, &written) != 0 || ::fstat(reader.get(), &opened) != 0 ||
       !same_file(written, opened))
      return false;
   int const error = try_lock(reader.get());
   if (error == 0)
      lock.reset(reader.release());
   return error == 0 || locks_unsupported(error);
}

// Writes the new file beside the target and renames it over the target.
// False, with nothing left beside, when any step fails; `in_place_only` is
// set when only an overwrite in place can do: the directory cannot be
// written, or the installed file belongs to an owner or group that a new
// file of ours cannot be given. `busy` is set when the old program was
// found running from the target just before the rename. `new_lock` takes
// the new file's lock, taken before the rename: a hand-over that opens the
// path once the new file is there waits for it as for the old one's.
bool replace_beside(int in, std::string const& target, struct stat const& old_file,
                    bool& in_place_only, bool& busy, descriptor& new_lock)
{
   std::filesystem::path const path(target);
   std::string const dir = path.has_parent_path() ? path.parent_path().string() : ".";
   std::string const name = path.filename().string();
   remove_leftovers(dir, name, old_file.st_uid);

   // Past the file-size limit a write would fail part-way and raise
   // SIGXFSZ, which ends the program: refused before a file is made.
   struct stat source;
   if (::fstat(in, &source) != 0 || !size_allowed(source.st_size))
      return false;

   std::string beside = dir + "/." + name + beside_marker + "XXXXXX";
   descriptor out(::mkostemp(beside.data(), O_CLOEXEC));
   if (!out.valid()) {
      in_place_only = errno == EACCES || errno == EPERM || errno == EROFS;
      return false;
   }
   if (!lock_new_file(out.get(), beside, new_lock)) {
      out.reset();
      (void)::unlink(beside.c_str());
      return false;
   }
   // The installed file keeps its owner and group, as an overwrite would.
   struct stat new_file;
   if (::fstat(out.get(), &new_file) == 0 &&
       (old_file.st_uid != new_file.st_uid || old_file.st_gid != new_file.st_gid) &&
       ::fchown(out.get(), old_file.st_uid, old_file.st_gid) != 0) {
      in_place_only = true;
      out.reset();
      (void)::unlink(beside.c_str());
      return false;
   }
   bool ok = copy_contents(in, out.get()) && ::fchmod(out.get(), installed_mode) == 0 &&
             ::fsync(out.get()) == 0;
   if (!out.close())
      ok = false;
   // A signal that ends the program arrived while the file was written, or
   // the old program was started again meanwhile: the old program stays,
   // whole.
   if (ok && !end_requested()) {
      install_outcome const released = check_released(target);
      busy = released == install_outcome::target_busy;
      ok = released == install_outcome::installed;
   } else {
      ok = false;
   }
   if (!ok || ::rename(beside.c_str(), target.c_str()) != 0) {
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

// Overwrites the installed file in place with the contents of `in`. Nothing
// changes unless the file is ours to write and to give its mode (or we are
// root), the file-size limit allows the new length and the file system has
// reserved the space for it; then the new bytes are written over the old
// ones without truncating first, the file is cut to the new length, given
// its mode and flushed. The caller holds the signals: nothing but SIGKILL or
// a power cut can stop it between the first byte and the last.
install_outcome overwrite_in_place(int in, std::string const& target)
{
   descriptor out(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
   if (!out.valid())
      return errno == ETXTBSY ? install_outcome::target_busy : install_outcome::failed;
   struct stat old_file, source;
   if (::fstat(out.get(), &old_file) != 0 || !S_ISREG(old_file.st_mode) ||
       ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode))
      return install_outcome::failed;
   // Setting the mode it has tells whether we may set one at all: only the
   // owner and root may, and another owner's file is left as it is.
   if (::fchmod(out.get(), old_file.st_mode & 07777) != 0)
      return install_outcome::failed;
   if (!size_allowed(source.st_size) || !reserve(out.get(), source.st_size))
      return install_outcome::failed;
   bool ok = copy_contents(in, out.get()) && ::ftruncate(out.get(), source.st_size) == 0 &&
             ::fchmod(out.get(), installed_mode) == 0 && ::fsync(out.get()) == 0;
   if (!out.close())
      ok = false;
   return ok ? install_outcome::installed : install_outcome::failed;
}

// Puts the new build at the installed path by one road or the other, with
// every signal that can be held kept back meanwhile.
install_outcome put_in_place(int in, std::string const& installed, struct stat const& old_file,
                             descriptor& new_lock)
{
   end_signals_hold const hold;
   bool in_place_only = false, busy = false;
   if (replace_beside(in, installed, old_file, in_place_only, busy, new_lock))
      return install_outcome::installed;
   if (busy)
      return install_outcome::target_busy;
   if (!in_place_only || end_requested())
      return install_outcome::failed;
   // Only the file itself can take the new build: overwrite it in place.
   return overwrite_in_place(in, installed);
}

// Whether the file at the installed path is no longer the one `first`
// describes: another file, or the same one changed since.
bool replaced_since(installed_identity const& first, struct stat const& now)
{
   return first.known && (first.device != now.st_dev || first.inode != now.st_ino ||
                          first.changed.tv_sec != now.st_ctim.tv_sec ||
                          first.changed.tv_nsec != now.st_ctim.tv_nsec);
}

}  // namespace

installed_identity identify_installed(std::string const& target)
{
   installed_identity out;
   struct stat info;
   if (::stat(target.c_str(), &info) != 0)
      return out;
   out.known = true;
   out.device = info.st_dev;
   out.inode = info.st_ino;
   out.changed = info.st_ctim;
   return out;
}

install_outcome install_executable(std::string const& source, std::string const& target,
                                   std::function<bool()> const& start,
                                   installed_identity const& first_seen)
{
   std::string const installed = resolved(target);
   if (installed.empty())
      return install_outcome::failed;
   installed_lock const lock = lock_installed(installed);
   if (lock.state != install_outcome::installed)
      return lock.state;
   struct stat old_file;
   if (::fstat(lock.fd.get(), &old_file) != 0 || !S_ISREG(old_file.st_mode))
      return install_outcome::failed;
   descriptor const in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
   if (!in.valid())
      return install_outcome::failed;
   install_outcome const released = check_released(installed);
   // A program runs from the file. When the file is no longer the one this
   // hand-over began with (renamed over, or written and given its mode in
   // place), another hand-over put a build there and started it; otherwise
   // the old program has not ended yet.
   if (released == install_outcome::target_busy)
      return replaced_since(first_seen, old_file) ? install_outcome::started_by_another
                                                  : install_outcome::target_busy;
   if (released != install_outcome::installed)
      return released;
   descriptor new_lock;
   if (same_contents(in.get(), lock.fd.get())) {
      // The file holds this build but nothing runs it (this copy's earlier
      // start failed, or the update was the installed build itself): only
      // the start is left. Setting the mode it has marks the file as
      // changed, which tells another copy of this build that began with it
      // that this hand-over took it over. Only its owner may; where that
      // fails, the start goes on all the same.
      (void)::fchmod(lock.fd.get(), old_file.st_mode & 07777);
   } else {
      install_outcome const put = put_in_place(in.get(), installed, old_file, new_lock);
      if (put != install_outcome::installed)
         return put;
   }
   // Started while the locks are held: a hand-over that tries one meanwhile
   // is busy, and once they are let go it finds the new program running.
   if (start && !start())
      return install_outcome::start_failed;
   return install_outcome::installed;
}
