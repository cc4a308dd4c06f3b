// Faults of the server link, in process: a server that fails the pinned
// identity check, a server that closes at every stage, no server at all, an
// unplugged and replugged dongle; and no thread or descriptor left behind.
#include "link_fixture.hpp"

namespace link_test {
namespace {

using faults = link_loop;

struct identity_case {
   char const* name;                // the simulator's identity
   char const* subject;             // pinned subject
   std::string credentials::*sha1;  // pinned fingerprint
};

void PrintTo(identity_case const& c, std::ostream* out) { *out << c.name; }

class server_identity : public link_loop, public ::testing::WithParamInterface<identity_case> {};

// Each certificate fails one part of the check; the session ends with alert
// 42, nothing is shown, and the loop tries again on its next pass.
TEST_P(server_identity, mismatch_ends_the_session_with_bad_certificate_and_the_loop_retries)
{
   identity_case const& c = GetParam();
   ::setenv("ZWL_SERVER_SUBJECT", c.subject, 1);
   ::setenv("ZWL_SERVER_SHA1", (creds().*c.sha1).c_str(), 1);
   server_->command(std::string("identity ") + c.name);
   server_->sync();
   dongle_.set_device("present");
   start_loop();
   for (int conn : {1, 2}) {
      auto alert = server_->wait(is_event("alert", conn));
      ASSERT_TRUE(alert) << "connection " << conn;
      EXPECT_EQ(alert->description, 42);
      EXPECT_TRUE(server_->wait(is_event("closed", conn)));
   }
   EXPECT_TRUE(server_->select(is_event("handshake")).empty());
   EXPECT_TRUE(server_->select(is_event("frame")).empty());
   EXPECT_EQ(rec_.count("error:"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
   pins, server_identity,
   ::testing::Values(identity_case{"reissued", "control-sim", &credentials::server_sha1},
                     identity_case{"other_subject", "control-sim",
                                   &credentials::other_subject_sha1},
                     identity_case{"no_subject", "", &credentials::no_subject_sha1},
                     identity_case{"chain", "control-sim", &credentials::chain_leaf_sha1}),
   [](auto const& info) { return std::string(info.param.name); });

TEST_F(faults, the_pinned_server_is_accepted_again_on_every_reconnection)
{
   dongle_.set_device("present");
   start_loop();
   for (int conn : {1, 2, 3}) {
      wait_identified(conn);
      server_->command("abort " + std::to_string(conn));
   }
   EXPECT_EQ(rec_.count("error:"), 0u);
}

// The server closes at each stage of a session; only that session ends and
// the next pass identifies itself again.
TEST_F(faults, server_closing_during_handshake_ends_only_that_session)
{
   dongle_.set_device("present");
   server_->command("handshake_cut 0");
   server_->sync();
   start_loop();
   ASSERT_TRUE(server_->wait(is_event("closed", 1)));
   server_->command("handshake_cut 60");  // part of the server's first flight
   server_->sync();
   ASSERT_TRUE(server_->wait(is_event("closed", 2)));
   wait_identified(3);
   EXPECT_EQ(rec_.count("error:"), 0u);
   EXPECT_EQ(dongle_.count("close"), 2 * handles_per_pass);
}

TEST_F(faults, a_frame_cut_off_by_the_session_end_does_not_eat_the_next_sessions_bytes)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   // Half a table message, then the server is gone.
   server_->command("send 1 0003002001020304");
   server_->command("abort 1");
   wait_identified(2);
   server_->command("route 2 1 7 aa");
   server_->command("message 2 4 01");
   server_->sync();
   ASSERT_TRUE(rec_.wait_count("busy:", 1));
   EXPECT_EQ(dongle_.written(),
             std::vector<std::string>{"07 01 aa 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"});
   EXPECT_EQ(rec_.count("table:"), 0u);
}

TEST_F(faults, server_closing_after_activation_ends_only_that_session)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   server_->command("close 1");  // with close_notify
   wait_identified(2);
   server_->command("abort 2");  // without
   wait_identified(3);
   EXPECT_EQ(rec_.count("error:"), 0u);
   // Each session's end clears the session state on the view's thread.
   EXPECT_TRUE(rec_.wait_count("clear:", 2));
}

class no_server : public link_loop, public ::testing::WithParamInterface<char const*> {};

// An unresolvable name or a closed port: connect_and_run gives -1, and every
// pass shows the connection error and waits for its "OK".
TEST_P(no_server, shows_the_connection_error_once_per_pass)
{
   if (std::string(GetParam()) == "unresolvable") {
      ::setenv("ZWL_SERVER_HOST", "zwl-test.invalid", 1);
   } else {
      ::setenv("ZWL_SERVER_HOST", "localhost", 1);
      ::setenv("ZWL_SERVER_PORT", std::to_string(closed_port()).c_str(), 1);
   }
   dongle_.set_device("present");
   start_loop();
   ASSERT_TRUE(rec_.wait_count("error:", 2));
   EXPECT_EQ(rec_.texts("error:")[0], "Error connecting to the server!");
   stop_loop();
   // Every failed attempt opened the dongle and closed it again.
   EXPECT_EQ(dongle_.count("open"), dongle_.count("close"));
   EXPECT_EQ(rec_.count("error:") * handles_per_pass, dongle_.count("open"));
   EXPECT_TRUE(
      wait_until([&] { return rec_.count("clear:") * handles_per_pass == dongle_.count("open"); }));
}

INSTANTIATE_TEST_SUITE_P(addresses, no_server, ::testing::Values("unresolvable", "closed_port"));

TEST_F(faults, unplugging_ends_the_session_within_one_read_and_the_search_resumes)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   dongle_.set_device("absent");
   auto unplugged = clock::now();
   dongle_.add_input("fail");
   ASSERT_TRUE(server_->wait(is_event("closed", 1))) << "the unplug did not end the session";
   // How long it took is for a person to read, not a pass mark: a loaded
   // machine may take longer.
   RecordProperty(
      "unplug_to_close_ms",
      static_cast<int>(
         std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - unplugged).count()));
   // One failed read ended it.
   EXPECT_EQ(dongle_.count("read-fail"), 1u);
   std::size_t searching = rec_.count("status:Please connect your Dongle.");
   ASSERT_TRUE(rec_.wait_count("status:Please connect your Dongle.", searching + 2));
   EXPECT_EQ(dongle_.count("close"), handles_per_pass);
   server_->sync();
   EXPECT_EQ(server_->select(is_event("accepted")).size(), 1u);
}

TEST_F(faults, replugging_starts_a_new_session_that_identifies_itself_again)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   dongle_.add_input("fail");  // unplugged and at once plugged in again
   wait_identified(2);
   auto second = server_->frames(2);
   EXPECT_EQ(second[0].raw, expected_request(253, expected_client_id()));
   EXPECT_EQ(second[1].raw, expected_request(252, serial()));
   EXPECT_EQ(dongle_.count("open"), 2 * handles_per_pass);
}

// The server's dongle frames keep coming while the relay thread waits in its
// reads, and the dongle is unplugged under that traffic: read and writes
// fail together. The simulated dongle keeps hidapi's unlocked per-handle
// error string, so under ThreadSanitizer this fails if a write ever shares
// the relay thread's handle. Every frame that reached the device arrived
// whole and in order, both handles are closed, and a replugged dongle takes
// frames again.
TEST_F(faults, dongle_frames_written_while_the_relay_reads_and_an_unplug_fails_both)
{
   // Frame i: route 1, a type and three payload bytes that name it.
   constexpr int single = 60, burst = 100, bursts = 10;
   auto frame_type = [](int i) { return static_cast<std::uint8_t>(0x40 + i % 64); };
   auto frame_payload = [](int i) {
      return std::vector<std::uint8_t>{static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i), 0x5a};
   };
   auto frame = [&](int i) {
      std::vector<std::uint8_t> bytes = {1, frame_type(i), 3};
      for (auto b : frame_payload(i))
         bytes.push_back(b);
      bytes.resize(3 + 16);
      return to_hex(bytes);
   };
   std::vector<std::string> expected;
   for (int i = 0; i < single + burst * bursts; ++i)
      expected.push_back(expected_dongle_write(frame_type(i), frame_payload(i)));

   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   // No input is scripted: the relay thread sits in its reads meanwhile.
   for (int i = 0; i < single; ++i)
      server_->command("route 1 1 " + std::to_string(frame_type(i)) + " " +
                       to_hex(frame_payload(i)));
   ASSERT_TRUE(wait_until([&] { return dongle_.written().size() >= single / 2; }))
      << dongle_.written().size() << " of " << single << " frames written";
   // Then bursts of frames in long records, and the dongle is unplugged
   // among them: the read fails while writes go on, and fail too.
   for (int b = 0; b < bursts; ++b) {
      std::string record;
      for (int i = single + b * burst; i < single + (b + 1) * burst; ++i)
         record += frame(i);
      server_->command("send 1 " + record);
      if (b == bursts / 2) {
         dongle_.set_device("absent");
         dongle_.add_input("fail");
      }
   }

   ASSERT_TRUE(server_->wait(is_event("closed", 1))) << "the unplug did not end the session";
   ASSERT_TRUE(wait_until([&] { return dongle_.count("close") == handles_per_pass; }))
      << dongle_.count("close") << " handles closed";
   EXPECT_EQ(dongle_.count("open"), handles_per_pass);
   EXPECT_EQ(dongle_.count("read-fail"), 1u);
   // Both handles are closed: nothing more can reach the device.
   auto written = dongle_.written();
   ASSERT_GE(written.size(), static_cast<std::size_t>(single / 2));
   ASSERT_LE(written.size(), expected.size());
   EXPECT_EQ(written, std::vector<std::string>(expected.begin(), expected.begin() + written.size()))
      << "frames garbled or out of order";
   std::size_t searching = rec_.count("status:Please connect your Dongle.");
   ASSERT_TRUE(rec_.wait_count("status:Please connect your Dongle.", searching + 1));

   dongle_.set_device("present");
   wait_identified(2);
   server_->command("route 2 1 7 aabb");
   ASSERT_TRUE(wait_until([&] { return dongle_.written().size() == written.size() + 1; }))
      << "the replugged dongle takes no frames";
   EXPECT_EQ(dongle_.written().back(), expected_dongle_write(7, {0xaa, 0xbb}));
}

// The path opens once but not twice (a device that allows one opener): that
// is a dongle that cannot be opened, so the permission question comes on
// every pass, no session starts, and the handle that did open is closed
// again before the next pass.
TEST_F(faults, a_dongle_that_opens_only_once_takes_the_permission_path_and_keeps_no_handle)
{
   dongle_.set_device("single");
   start_loop();
   ASSERT_TRUE(rec_.wait_count("ask:", 3));
   EXPECT_EQ(rec_.texts("ask:")[0], permission_question());
   // Three passes asked, so three are complete in the log: the first handle
   // opened, the second refused, the first closed again.
   auto log = dongle_.log();
   std::vector<std::string> const pass = {"open", "open-refused", "close"};
   std::size_t at = 0;
   for (int n = 0; n < 3; ++n) {
      auto it = std::find(log.begin() + static_cast<std::ptrdiff_t>(at), log.end(), "open");
      ASSERT_NE(it, log.end()) << "pass " << n;
      at = static_cast<std::size_t>(it - log.begin());
      ASSERT_LE(at + pass.size(), log.size()) << "pass " << n;
      EXPECT_EQ(std::vector<std::string>(it, it + 3), pass) << "pass " << n;
      at += pass.size();
   }
   stop_loop();
   EXPECT_EQ(dongle_.count("open"), dongle_.count("close"));
   EXPECT_EQ(rec_.count("status:Connecting to server..."), 0u);
   server_->sync();
   EXPECT_TRUE(server_->select(is_event("accepted")).empty());
}

TEST_F(faults, reconnecting_leaves_no_thread_or_descriptor_behind)
{
   dongle_.set_device("present");
   start_loop();
   auto measure = [] {
      // A short-lived descriptor of the simulated dongle may be open at any
      // instant; the smallest of a few samples is the steady count.
      int fds = 1 << 30, tasks = 1 << 30;
      for (int i = 0; i < 5; ++i) {
         fds = std::min(fds, count_entries("/proc/self/fd"));
         tasks = std::min(tasks, count_entries("/proc/self/task"));
         std::this_thread::sleep_for(10ms);
      }
      return std::pair{fds, tasks};
   };
   std::vector<std::pair<int, int>> counts;
   for (int conn = 1; conn <= 6; ++conn) {
      wait_identified(conn);
      counts.push_back(measure());
      // Alternate the ways a session ends: unplug, server close, server reset.
      if (conn % 3 == 1)
         dongle_.add_input("fail");
      else
         server_->command((conn % 3 == 2 ? "close " : "abort ") + std::to_string(conn));
   }
   // The first session may set up process-wide things once (random source).
   for (std::size_t i = 2; i < counts.size(); ++i) {
      EXPECT_EQ(counts[i].first, counts[1].first) << "descriptors, session " << i + 1;
      EXPECT_EQ(counts[i].second, counts[1].second) << "threads, session " << i + 1;
   }
}

}  // namespace
}  // namespace link_test
