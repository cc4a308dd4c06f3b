// The real executable against the test peers: it identifies itself, relays
// both ways, survives unplugging, a missing credential and a missing server,
// and keeps its descriptors and threads steady across reconnections. What it
// shows in its window is checked by the control-page tests.
#include "link_peers.hpp"

namespace link_test {
namespace {

class program : public ::testing::Test {
protected:
   static void SetUpTestSuite() { creds_ = make_credentials().release(); }
   static void TearDownTestSuite()
   {
      delete creds_;
      creds_ = nullptr;
   }

   void SetUp() override
   {
      server_ = std::make_unique<sim_server>(*creds_, logs_.path());
      dongle_.set_serial("SIM42");
      settings_ = link_settings(*creds_, server_->port(), dongle_.path());
   }

   void start()
   {
      std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                      "LD_LIBRARY_PATH=" ZWL_BUILD_DIR "/tools/sim_dongle",
                                      // No update host: the silent check ends at once.
                                      "ZWL_UPDATE_URL=https://127.0.0.1:1/updates/linuxversion.txt"};
      if (char const* display = std::getenv("DISPLAY"))
         env.push_back(std::string("DISPLAY=") + display);
      for (char const* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
         if (char const* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
      for (auto const& [key, value] : settings_)
         env.push_back(key + "=" + value);
      program_ = std::make_unique<child_process>(
         std::vector<std::string>{ZWL_BUILD_DIR "/zovik-watt-lane"}, env, logs_.file("program.stderr"));
   }

   void wait_identified(int conn)
   {
      ASSERT_TRUE(server_->wait_count(
         [&](server_event const& e) { return e.event == "frame" && e.conn == conn; }, 2))
         << "connection " << conn << "; program's errors: " << read_text(logs_.file("program.stderr"));
   }

   std::string proc(char const* what) const
   {
      return "/proc/" + std::to_string(program_->pid()) + "/" + what;
   }

   inline static credentials* creds_ = nullptr;
   temp_dir logs_;
   sim_dongle dongle_;
   std::unique_ptr<sim_server> server_;
   std::map<std::string, std::string> settings_;
   std::unique_ptr<child_process> program_;
};

TEST_F(program, identifies_itself_and_relays_both_ways)
{
   dongle_.set_device("present");
   dongle_.add_input("05 02 0a 0b");
   start();
   wait_identified(1);
   auto frames = server_->frames(1);
   EXPECT_EQ(frames[0].command, 253);
   EXPECT_EQ(frames[0].payload.substr(0, 12), hex(std::string("Linux ")));
   EXPECT_EQ(frames[1].raw, "01fc0005" + hex(std::string("SIM42")) + std::string(22, '0'));
   ASSERT_TRUE(server_->wait_count([](server_event const& e) { return e.kind == "relay"; }, 1));
   EXPECT_EQ(server_->frames(1)[2].raw.substr(0, 10), "0005020a0b");
   server_->command("route last 1 6 0102");
   ASSERT_TRUE(eventually([&] { return !dongle_.written().empty(); }));
   EXPECT_EQ(dongle_.written()[0], "06 02 01 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(program, keeps_descriptors_and_threads_steady_across_reconnections)
{
   dongle_.set_device("present");
   start();
   auto measure = [&] {
      int fds = 1 << 30, tasks = 1 << 30;
      for (int i = 0; i < 5; ++i) {
         fds = std::min(fds, count_entries(proc("fd")));
         tasks = std::min(tasks, count_entries(proc("task")));
         std::this_thread::sleep_for(10ms);
      }
      return std::pair{fds, tasks};
   };
   std::vector<std::pair<int, int>> counts;
   for (int conn = 1; conn <= 5; ++conn) {
      wait_identified(conn);
      counts.push_back(measure());
      if (conn == 5)
         dongle_.set_device("absent");  // the last one stays unplugged
      if (conn % 2)
         dongle_.add_input("fail");  // unplugged and plugged in again
      else
         server_->command("abort " + std::to_string(conn));
   }
   for (std::size_t i = 2; i < counts.size(); ++i) {
      EXPECT_EQ(counts[i].first, counts[1].first) << "descriptors, session " << i + 1;
      EXPECT_EQ(counts[i].second, counts[1].second) << "threads, session " << i + 1;
   }
   // Between sessions the relay thread is gone too: measured after a few
   // passes of searching for the unplugged dongle.
   ASSERT_TRUE(server_->wait(is_event("closed", 5)));
   std::this_thread::sleep_for(1500ms);
   auto between = measure();
   EXPECT_EQ(between.second, counts.back().second - 1) << "threads";
   EXPECT_EQ(between.first, counts.back().first - 1 - static_cast<int>(handles_per_pass))
      << "descriptors (the server socket and the dongle's handles)";
}

// A credential that is missing or does not decode fails the session like any
// other failure: no crash, no dialog, the next pass tries again.
TEST_F(program, a_bad_client_credential_fails_the_session_and_the_program_goes_on)
{
   write_text(logs_.file("garbage.key"), "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
   struct bad_credential {
      char const* setting;
      std::string value;
   };
   for (auto const& c : {bad_credential{"ZWL_CLIENT_KEY", logs_.file("missing.key")},
                         bad_credential{"ZWL_CLIENT_KEY", logs_.file("garbage.key")},
                         bad_credential{"ZWL_CLIENT_CERT", logs_.file("missing.pem")},
                         bad_credential{"ZWL_CLIENT_CERT", ""}}) {
      SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
      auto saved = settings_;
      settings_[c.setting] = c.value;
      dongle_.set_device("present");
      std::size_t before = server_->select(is_event("closed")).size();
      start();
      ASSERT_TRUE(server_->wait_count(is_event("closed"), before + 2));
      EXPECT_TRUE(server_->select(is_event("handshake")).empty());
      EXPECT_EQ(::kill(program_->pid(), 0), 0) << "the program ended";
      program_->stop();
      settings_ = saved;
   }
}

}  // namespace
}  // namespace link_test
