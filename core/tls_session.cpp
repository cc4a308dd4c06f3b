#include "core/tls_session.hpp"

#include <botan/auto_rng.h>
#include <botan/tls_client.h>
#include <botan/tls_policy.h>
#include <botan/tls_session_manager.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/client_credentials.hpp"
#include "core/settings.hpp"
#include "core/tls_callbacks.hpp"

namespace {

// The current session, private to this file: every call into the TLS client
// and every change of the two pointers below happens under the lock.
// Recursive because the session-activated handler sends from inside a call
// that holds it.
std::recursive_mutex tls_mutex;
// The TLS client of the current session, null outside a session. Set and
// cleared by the connection thread; read and called by any thread; always
// under tls_mutex.
Botan::TLS::Client* tls_client = nullptr;
// The session's connected socket, -1 outside a session. Written by the
// connection thread, read by close_session (any thread); under tls_mutex.
int server_socket = -1;

constexpr std::size_t reseed_interval = 1024;
constexpr std::size_t session_cache_size = 1000;
constexpr std::size_t io_buffer_size = 10240;
constexpr std::size_t read_size = 4096;
// No keep-alive and no idle limit: a silent server keeps the session; the
// wait only wakes up now and then to see whether the client closed.
constexpr int wait_ms = 100 * 1000;

// Connects to the first address of the host that accepts; -1 when the name
// does not resolve or no address accepts.
int connect_to(std::string const& host, std::uint16_t port)
{
   addrinfo hints{};
   hints.ai_family = AF_UNSPEC;
   hints.ai_socktype = SOCK_STREAM;
   addrinfo* list = nullptr;
   std::string service = std::to_string(port);
   if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0)
      return -1;
   int fd = -1;
   for (addrinfo* a = list; a; a = a->ai_next) {
      fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0)
         continue;
      int r;
      do {
         r = ::connect(fd, a->ai_addr, a->ai_addrlen);
      } while (r != 0 && errno == EINTR);
      if (r == 0)
         break;
      ::close(fd);
      fd = -1;
   }
   ::freeaddrinfo(list);
   return fd;
}

bool client_closed()
{
   std::lock_guard lock(tls_mutex);
   return tls_client->is_closed();
}

// Waits for data and feeds it to the client until the session is over.
// Exceptions of the client (a failed identity check, a protocol error) end
// the session and pass to the caller.
void pump(int fd, Client_Credentials& credentials)
{
   std::array<std::uint8_t, read_size> buffer{};
   for (;;) {
      if (client_closed())
         return;
      pollfd waiting{fd, POLLIN, 0};
      int ready = ::poll(&waiting, 1, wait_ms);
      if (ready == 0)
         continue;  // time-out: see whether the client closed meanwhile
      if (ready < 0) {
         if (errno == EINTR)
            continue;
         return;
      }
      ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n == 0)
         return;  // the server closed the connection
      if (n < 0) {
         // Retry what is passing; any other error would fail again at once.
         if (errno == EINTR || errno == EAGAIN)
            continue;
         return;
      }
      {
         std::lock_guard lock(tls_mutex);
         tls_client->received_data(buffer.data(), static_cast<std::size_t>(n));
      }
      credentials.forget_private_key();
   }
}

}  // namespace

int connect_and_run(std::function<void()> on_activated,
                    std::function<void(std::span<std::uint8_t const>)> on_data)
{
   // Declared in the order they are built, so they are destroyed with the
   // client first: it refers to all the others.
   std::unique_ptr<Botan::AutoSeeded_RNG> rng;
   std::unique_ptr<Botan::TLS::Session_Manager_In_Memory> sessions;
   std::unique_ptr<Client_Credentials> credentials;
   std::unique_ptr<Botan::TLS::Policy> policy;
   std::unique_ptr<OurCallbacks> callbacks;
   int fd = -1;
   std::string host;
   try {
      rng = std::make_unique<Botan::AutoSeeded_RNG>(reseed_interval);
      sessions = std::make_unique<Botan::TLS::Session_Manager_In_Memory>(*rng, session_cache_size);
      credentials = std::make_unique<Client_Credentials>();
      policy = std::make_unique<Botan::TLS::Policy>();
      host = settings::server_host();
      fd = connect_to(host, settings::server_port());
      if (fd >= 0)
         callbacks =
            std::make_unique<OurCallbacks>(fd, std::move(on_activated), std::move(on_data));
   } catch (...) {
      // Nothing was connected yet (for instance no trust store), or the
      // callbacks could not be made for the new connection.
      if (fd >= 0)
         ::close(fd);
      fd = -1;
   }
   if (fd < 0)
      return -1;

   std::unique_ptr<Botan::TLS::Client> client;
   try {
      std::lock_guard lock(tls_mutex);
      server_socket = fd;
      // Construction sends the ClientHello through tls_emit_data.
      client = std::make_unique<Botan::TLS::Client>(
         *callbacks, *sessions, *credentials, *policy, *rng,
         Botan::TLS::Server_Information(host, settings::server_port()),
         Botan::TLS::Protocol_Version(Botan::TLS::Protocol_Version::TLS_V12),
         std::vector<std::string>{}, io_buffer_size);
      tls_client = client.get();
   } catch (...) {
      client.reset();
   }
   if (client) {
      try {
         pump(fd, *credentials);
      } catch (...) {
         // Whatever failed, only this session ends; the client has sent its
         // alert already where one applies.
      }
   }

   {
      std::lock_guard lock(tls_mutex);
      tls_client = nullptr;
      server_socket = -1;
   }
   ::close(fd);
   client.reset();
   credentials->forget_private_key();
   return 0;
}

void send_if_active(std::uint8_t const* data, std::size_t size)
{
   std::lock_guard lock(tls_mutex);
   if (!tls_client || !tls_client->is_active())
      return;
   try {
      tls_client->send(data, size);
   } catch (std::exception const&) {
      // A session that fails while sending ends on its next read.
   }
}

bool session_exists()
{
   std::lock_guard lock(tls_mutex);
   return tls_client != nullptr;
}

void close_session()
{
   std::lock_guard lock(tls_mutex);
   if (!tls_client)
      return;
   try {
      tls_client->close();
   } catch (std::exception const&) {}
   // Without this the session loop would wait for the server's answer, up
   // to its long poll interval; the session is over either way.
   ::shutdown(server_socket, SHUT_RDWR);
}
