// The server link's tests on the shared test peers: the test run's
// credentials, the control-server simulator with every identity the pinning
// tests present, the simulated dongle, and the settings that point the
// program at them.
#pragma once

#include "tests/support/credentials.hpp"
#include "tests/support/files.hpp"
#include "tests/support/hex.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sim_dongle.hpp"
#include "tests/support/simulator.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>

namespace link_test {

using namespace test_support;
using clock = std::chrono::steady_clock;

inline credentials const& creds() { return test_credentials(); }

// The simulator with the identities of the credentials: "main" (the pinned
// one, presented first), "reissued", "other_subject", "no_subject" and
// "chain"; its errors go to server.stderr in the log directory.
inline std::unique_ptr<simulator> start_simulator(fs::path const& log_dir)
{
   simulator::options o;
   o.identities = {"main", "reissued", "other_subject", "no_subject", "chain"};
   o.stderr_file = log_dir / "server.stderr";
   return std::make_unique<simulator>(creds(), o);
}

// The loop opens the dongle twice a pass (the relay's reading handle and the
// connection thread's writing one); the simulator logs, and gives a
// descriptor to, every handle.
constexpr std::size_t handles_per_pass = 2;

// True when this process loaded the simulated dongle instead of hidapi.
inline bool simulated_dongle_loaded()
{
   Dl_info info{};
   void* symbol = ::dlsym(RTLD_DEFAULT, "hid_enumerate");
   return symbol && ::dladdr(symbol, &info) && info.dli_fname &&
          std::string(info.dli_fname).find("sim_dongle") != std::string::npos;
}

// A TCP port on loopback that nothing listens on.
inline int closed_port()
{
   int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   sockaddr_in a{};
   a.sin_family = AF_INET;
   a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   socklen_t len = sizeof a;
   ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
   ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
   int port = ntohs(a.sin_port);
   ::close(fd);
   return port;
}

// The settings that point the program at the simulator.
inline std::map<std::string, std::string> link_settings(int port, std::string const& dongle_dir)
{
   auto const& c = creds();
   return {{"ZWL_SERVER_HOST", "localhost"},
           {"ZWL_SERVER_PORT", std::to_string(port)},
           {"ZWL_CLIENT_CERT", c.client_cert},
           {"ZWL_CLIENT_KEY", c.client_key},
           {"ZWL_SERVER_SUBJECT", c.server_subject},
           {"ZWL_SERVER_SHA1", c.server_sha1},
           {"ZWL_SIM_DONGLE_DIR", dongle_dir},
           {"ZWL_PERMISSIONS_URL", "https://permissions.test/permissions.html"}};
}

}  // namespace link_test
