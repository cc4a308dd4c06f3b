// One TLS session and the calls into it, against the control-server
// simulator: the senders' bytes on the wire, the pinned server check, the
// "no connection" result, and the socket writes of the TLS callbacks.
#include <botan/auto_rng.h>
#include <botan/pkix_types.h>
#include <botan/tls_exceptn.h>
#include <botan/x509cert.h>

#include <sys/stat.h>

#include <csignal>
#include <future>

#include "core/client_credentials.hpp"
#include "core/request_frame.hpp"
#include "core/senders.hpp"
#include "core/tls_callbacks.hpp"
#include "core/tls_session.hpp"
#include "link_peers.hpp"
#include "tests/support/emulator_limits.hpp"

#include <poll.h>

namespace link_test {
namespace {

class session : public ::testing::Test {
protected:
   void SetUp() override
   {
      server_ = start_simulator(logs_.path());
      for (auto const& [key, value] : link_settings(server_->port(), logs_.path().string()))
         ::setenv(key.c_str(), value.c_str(), 1);
   }

   // Runs connect_and_run on a thread of its own; activated is set once the
   // handshake is complete.
   std::future<int> run_session()
   {
      return std::async(std::launch::async, [this] {
         return connect_and_run([this] { activated_ = true; },
                                [](std::span<std::uint8_t const>) {});
      });
   }

   temp_dir logs_;
   std::unique_ptr<simulator> server_;
   std::atomic<bool> activated_{false};
};

TEST_F(session, senders_put_exactly_their_frames_on_the_wire_and_only_while_active)
{
   send_request_empty(command::read_alarm_data);  // no session: dropped
   auto result = run_session();
   ASSERT_TRUE(wait_until([&] { return activated_.load(); }));
   std::uint8_t const start = 1;
   std::uint8_t const half[2] = {0x01, 0xF4};  // 50.0 % times ten, big-endian
   std::uint32_t const window = 0x12345678;
   std::uint8_t const id[6] = {0x28, 0, 0, 0, 0, 1};
   std::uint8_t seventeen[17];
   for (int i = 0; i < 17; ++i)
      seventeen[i] = static_cast<std::uint8_t>(0xA0 + i);
   send_request_empty(command::read_alarm_data);
   send_request_u8(command::inverter_search, &start);
   send_request_u16(command::active_power_limit, half);
   send_request_u32(0x42, &window);
   send_request_id(command::select_inverter, id);
   send_request(command::firmware_update, nullptr, 3);
   send_request(0x43, seventeen, 17);
   send_dongle_serial(L"");
   std::vector<std::string> const expected = {
      "01080000",
      "01f7000101" + std::string(30, '0'),
      "010d000201f4" + std::string(28, '0'),
      "0142000478563412" + std::string(24, '0'),
      "01ff0006280000000001" + std::string(20, '0'),
      "01090003" + std::string(32, '0'),
      "01430011a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0" + std::string(30, '0'),
      "01fc0000",
   };
   ASSERT_TRUE(server_->wait_count(is_event("frame"), expected.size()));
   std::vector<std::string> raw;
   for (auto const& f : server_->frames(1))
      raw.push_back(f.raw);
   EXPECT_EQ(raw, expected);

   server_->command("close 1");
   ASSERT_EQ(result.wait_for(patience), std::future_status::ready);
   EXPECT_EQ(result.get(), 0);
   EXPECT_FALSE(session_exists());
   send_request_empty(command::read_alarm_data);  // after the session: dropped
   server_->sync();
   EXPECT_EQ(server_->frames(1).size(), expected.size());
}

TEST_F(session, no_connection_gives_minus_one_and_leaves_nothing_open)
{
   // The random generator opens the system's random source once per process.
   {
      Botan::AutoSeeded_RNG warm_up;
   }
   int fds = count_entries("/proc/self/fd");
   for (auto const& [host, port] : {std::pair<std::string, int>{"zwl-test.invalid", 41902},
                                    std::pair<std::string, int>{"localhost", closed_port()}}) {
      SCOPED_TRACE(host);
      ::setenv("ZWL_SERVER_HOST", host.c_str(), 1);
      ::setenv("ZWL_SERVER_PORT", std::to_string(port).c_str(), 1);
      EXPECT_EQ(connect_and_run([] {}, [](std::span<std::uint8_t const>) {}), -1);
      EXPECT_FALSE(session_exists());
   }
   EXPECT_EQ(count_entries("/proc/self/fd"), fds);
}

TEST_F(session, a_server_that_closes_before_answering_ends_the_session_with_zero)
{
   server_->command("handshake_cut 0");
   server_->sync();
   EXPECT_EQ(run_session().get(), 0);
   EXPECT_FALSE(activated_);
}

// The pinned check alone, on certificates made by the openssl CLI.
TEST_F(session, server_check_accepts_only_the_one_pinned_certificate)
{
   Botan::X509_Certificate const pinned(creds().server_cert);
   Botan::X509_Certificate const reissued(creds().reissued_cert);
   Botan::X509_Certificate const other(creds().other_subject_cert);
   Botan::X509_Certificate const empty_subject(creds().no_subject_cert);
   std::string const subject = creds().server_subject, sha1 = creds().server_sha1;
   struct check_case {
      char const* name;
      std::vector<Botan::X509_Certificate> chain;
      std::string subject, sha1;
      bool accepted;
   };
   std::vector<check_case> const cases = {
      {"pinned", {pinned}, subject, sha1, true},
      {"empty chain", {}, subject, sha1, false},
      {"pinned and another", {pinned, other}, subject, sha1, false},
      {"fingerprint differs", {reissued}, subject, sha1, false},
      {"subject differs", {other}, subject, creds().other_subject_sha1, false},
      {"no subject attributes", {empty_subject}, "", creds().no_subject_sha1, false},
      {"lower-case fingerprint pin",
       {pinned},
       subject,
       [&] {
          std::string s = sha1;
          for (auto& ch : s)
             ch = static_cast<char>(std::tolower(ch));
          return s;
       }(),
       false},
      {"subject pin with a trailing blank", {pinned}, subject + " ", sha1, false},
      {"no pins", {pinned}, "", "", false},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.accepted) {
         EXPECT_NO_THROW(check_server_identity(c.chain, c.subject, c.sha1));
         continue;
      }
      try {
         check_server_identity(c.chain, c.subject, c.sha1);
         ADD_FAILURE() << "accepted";
      } catch (Botan::TLS::TLS_Exception const& e) {
         EXPECT_EQ(e.type(), Botan::TLS::Alert::BAD_CERTIFICATE);
      }
   }
}

TEST_F(session, secret_files_are_read_whole_or_not_at_all)
{
   std::string key = read_file(creds().client_key);
   Botan::secure_vector<std::uint8_t> bytes = read_secret_file(creds().client_key);
   EXPECT_EQ(std::string(bytes.begin(), bytes.end()), key);
   EXPECT_TRUE(read_secret_file(logs_.file("missing")).empty());
   EXPECT_TRUE(read_secret_file(logs_.path().string()).empty());  // a directory
   EXPECT_TRUE(read_secret_file("").empty());
   write_file(logs_.file("huge"), std::string(64 * 1024 + 1, 'k'));
   EXPECT_TRUE(read_secret_file(logs_.file("huge")).empty());
   write_file(logs_.file("largest"), std::string(64 * 1024, 'k'));
   EXPECT_EQ(read_secret_file(logs_.file("largest")).size(), 64u * 1024);
   // Neither read for ever nor waited on: a device and a FIFO without a
   // writer come back empty at once.
   EXPECT_TRUE(read_secret_file("/dev/zero").empty());
   std::string const fifo = logs_.file("fifo");
   ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
   EXPECT_TRUE(read_secret_file(fifo).empty());
}

// The system trust store is parsed once per process: the credentials of
// every session, made one after the other or on several threads at once,
// hand the library the same loaded store, and sessions still complete their
// handshakes one after another with it.
TEST_F(session, every_session_shares_one_system_store)
{
   auto const store = shared_system_store();
   ASSERT_NE(store, nullptr);
   EXPECT_GT(store->all_subjects().size(), 0u) << "the system bundle was read";
   std::vector<std::future<Botan::Certificate_Store*>> made;
   for (int i = 0; i < 4; ++i)
      made.push_back(std::async(std::launch::async, [] {
         Client_Credentials credentials;
         auto stores = credentials.trusted_certificate_authorities("tls-client", "localhost");
         return stores.size() == 1 ? stores[0] : nullptr;
      }));
   for (auto& f : made)
      EXPECT_EQ(f.get(), store.get());

   for (int round = 0; round < 2; ++round) {
      activated_ = false;
      auto result = run_session();
      ASSERT_TRUE(wait_until([&] { return activated_.load(); })) << "round " << round;
      close_session();
      EXPECT_EQ(result.get(), 0);
   }
}

// The emit callback writes every byte, in order, however often send is cut
// short by signals; and a peer that is gone raises no SIGPIPE.
TEST(link_emit, writes_everything_through_interruptions_and_survives_a_closed_peer)
{
   if (!test_support::threads_survive_signals())
      GTEST_SKIP() << test_support::emulator_limit(
         "a thread whose blocking call a signal interrupted loses its thread pointer");
   int pair[2];
   ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
   int small = 4096;
   ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
   struct sigaction action {};
   action.sa_handler = [](int) {};  // no SA_RESTART: send returns early
   struct sigaction previous {};
   ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

   std::vector<std::uint8_t> data(1 << 20);
   for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
   OurCallbacks callbacks(
      pair[0], [] {}, [](std::span<std::uint8_t const>) {});
   std::atomic<bool> done{false};
   pthread_t writer = ::pthread_self();
   std::thread interrupter([&] {
      while (!done) {
         ::pthread_kill(writer, SIGUSR1);
         std::this_thread::sleep_for(200us);
      }
   });
   std::vector<std::uint8_t> received;
   std::thread reader([&] {
      std::uint8_t buf[3000];
      while (received.size() < data.size()) {
         // Bytes that were never written must not hang the test.
         pollfd ready{pair[1], POLLIN, 0};
         if (::poll(&ready, 1, 2000) <= 0)
            break;
         ssize_t n = ::read(pair[1], buf, sizeof buf);
         if (n <= 0)
            break;
         received.insert(received.end(), buf, buf + n);
      }
   });
   callbacks.tls_emit_data(data.data(), data.size());
   reader.join();
   done = true;
   interrupter.join();
   EXPECT_TRUE(received == data) << received.size() << " of " << data.size()
                                 << " bytes arrived intact";

   ::close(pair[1]);
   callbacks.tls_emit_data(data.data(), 100);  // would be SIGPIPE without MSG_NOSIGNAL
   EXPECT_FALSE(send_all(pair[0], data.data(), 100));
   ::close(pair[0]);
   ::sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace link_test
