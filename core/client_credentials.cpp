#include "core/client_credentials.hpp"

#include <botan/x509cert.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/credential_decoding.hpp"
#include "core/settings.hpp"

namespace {

constexpr off_t max_secret_size = 64 * 1024;

}  // namespace

Botan::secure_vector<std::uint8_t> read_secret_file(std::string const& path)
{
   Botan::secure_vector<std::uint8_t> bytes;
   if (path.empty())
      return bytes;
   // O_NONBLOCK: opening a FIFO without it waits for a writer, for ever on
   // the connection thread. A regular file reads the same either way.
   int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0)
      return bytes;
   struct stat info {};
   if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > max_secret_size) {
      ::close(fd);
      return bytes;
   }
   // Sized once, so the buffer never reallocates and leaves no unwiped copy.
   bytes.resize(static_cast<std::size_t>(info.st_size));
   std::size_t filled = 0;
   while (filled < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         break;
      filled += static_cast<std::size_t>(n);
   }
   ::close(fd);
   bytes.resize(filled);
   return bytes;
}

std::shared_ptr<Botan::System_Certificate_Store> shared_system_store()
{
   // The store once loaded, private to this function; the lock orders its
   // first load against any other thread's.
   static std::mutex lock;
   static std::shared_ptr<Botan::System_Certificate_Store> store;
   std::lock_guard guard(lock);
   if (!store)
      store = std::make_shared<Botan::System_Certificate_Store>();
   return store;
}

Client_Credentials::Client_Credentials() : trust_store_(shared_system_store()) {}

std::vector<Botan::Certificate_Store*>
Client_Credentials::trusted_certificate_authorities(std::string const&, std::string const&)
{
   // Shared by every session: the library only looks certificates up in it
   // (every lookup of the store is const).
   return {trust_store_.get()};
}

std::vector<Botan::X509_Certificate> Client_Credentials::cert_chain(std::vector<std::string> const&,
                                                                    std::string const&,
                                                                    std::string const&)
{
   std::string path = settings::client_cert_path();
   if (path.empty())
      throw std::runtime_error("no client certificate configured");
   // Read through the same checks as the key: decoding straight from the
   // path would read whatever it gives, /dev/zero for ever or a FIFO that
   // blocks the session.
   Botan::secure_vector<std::uint8_t> bytes = read_secret_file(path);
   if (bytes.empty())
      throw std::runtime_error("client certificate unreadable");
   return {decode_client_certificate(bytes)};
}

Botan::Private_Key* Client_Credentials::private_key_for(Botan::X509_Certificate const&,
                                                        std::string const&, std::string const&)
{
   Botan::secure_vector<std::uint8_t> bytes = read_secret_file(settings::client_key_path());
   if (bytes.empty())
      throw std::runtime_error("client key unreadable");
   key_ = decode_client_key(bytes);
   return key_.get();
}
