// CPU of one session attempt against the control-server simulator on
// loopback, on the calling thread (CLOCK_THREAD_CPUTIME_ID; the simulator is
// another process): an attempt that completes its handshake and is closed,
// and one whose client certificate is missing (the server asks for it and
// the handshake fails, as it does every pass while the settings lack it).
// Beside each, in the same run, the same attempt with the system trust store
// parsed afresh for it, as every attempt did when each session loaded its
// own store.
//   bench_session_cpu [attempts]   (default 40 of each kind)
#include "core/client_credentials.hpp"
#include "core/tls_session.hpp"
#include "tests/support/credentials.hpp"
#include "tests/support/files.hpp"
#include "tests/support/simulator.hpp"

#include <botan/certstor_system.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

double thread_cpu_ms()
{
   timespec t{};
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
   return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One attempt; when it connects and completes its handshake it is closed at
// once. True when the handshake completed.
bool one_attempt(bool store_per_attempt)
{
   if (store_per_attempt) {
      // What every attempt paid before the store was shared.
      Botan::System_Certificate_Store own;
      (void)own;
   }
   bool activated = false;
   connect_and_run(
      [&] {
         activated = true;
         close_session();
      },
      [](std::span<std::uint8_t const>) {});
   return activated;
}

struct result {
   double mean_ms = 0;
   int activated = 0;
};

result attempts(int n, bool store_per_attempt)
{
   one_attempt(store_per_attempt);  // warm-up: the shared store is loaded here
   result r;
   double const start = thread_cpu_ms();
   for (int i = 0; i < n; ++i)
      r.activated += one_attempt(store_per_attempt) ? 1 : 0;
   r.mean_ms = (thread_cpu_ms() - start) / n;
   return r;
}

}  // namespace

int main(int argc, char** argv)
{
   int const n = argc > 1 ? std::atoi(argv[1]) : 40;
   auto const& creds = test_support::test_credentials();
   test_support::temp_dir logs;
   test_support::simulator::options o;
   o.stderr_file = logs.path() / "server.stderr";
   test_support::simulator server(creds, o);
   ::setenv("ZWL_SERVER_HOST", "localhost", 1);
   ::setenv("ZWL_SERVER_PORT", std::to_string(server.port()).c_str(), 1);
   ::setenv("ZWL_SERVER_SUBJECT", creds.server_subject.c_str(), 1);
   ::setenv("ZWL_SERVER_SHA1", creds.server_sha1.c_str(), 1);
   ::setenv("ZWL_CLIENT_KEY", creds.client_key.c_str(), 1);

   std::printf("CPU of one session attempt on its thread, mean of %d:\n", n);
   for (bool good : {true, false}) {
      if (good)
         ::setenv("ZWL_CLIENT_CERT", creds.client_cert.c_str(), 1);
      else
         ::unsetenv("ZWL_CLIENT_CERT");
      result const shared = attempts(n, false);
      result const own = attempts(n, true);
      std::printf("%-30s shared store %7.3f ms (%d/%d handshakes), store per attempt %7.3f ms "
                  "(%d/%d), %.1f x\n",
                  good ? "good credentials, closed:" : "no client certificate:", shared.mean_ms,
                  shared.activated, n, own.mean_ms, own.activated, n, own.mean_ms / shared.mean_ms);
   }
   return 0;
}
