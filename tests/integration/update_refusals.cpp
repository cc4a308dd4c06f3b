// A library that the update tests preload into a temporary copy to give it
// the answers of file systems that cannot lock or cannot reserve space:
//   ZWL_REFUSE_FLOCK=<errno>      every flock fails with that error (NFS
//                                 refuses an exclusive lock on a descriptor
//                                 opened for reading with EBADF)
//   ZWL_REFUSE_FALLOCATE=<errno>  every fallocate fails with that error
//                                 (ext2 and others answer EOPNOTSUPP)
// Unset, each call goes to the C library as usual.

// Both entry points are defined under their own names: the build's 64-bit
// file offsets would make the header rename fallocate to fallocate64.
#undef _FILE_OFFSET_BITS

#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>

namespace {

// The error named by the variable; 0 when it is unset or not a number.
int refusal(char const* variable)
{
   char const* value = std::getenv(variable);
   return value ? std::atoi(value) : 0;
}

template <typename Function>
Function next(char const* name)
{
   return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int flock(int fd, int operation)
{
   if (int error = refusal("ZWL_REFUSE_FLOCK")) {
      errno = error;
      return -1;
   }
   static auto const real = next<int (*)(int, int)>("flock");
   return real(fd, operation);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
   if (int error = refusal("ZWL_REFUSE_FALLOCATE")) {
      errno = error;
      return -1;
   }
   static auto const real = next<int (*)(int, int, off64_t, off64_t)>("fallocate64");
   return real(fd, mode, offset, length);
}

// Called by programs built with 32-bit file offsets, and on x86_64, where
// the C library's fallocate and fallocate64 are one.
int fallocate(int fd, int mode, off_t offset, off_t length)
{
   return fallocate64(fd, mode, offset, length);
}
}
