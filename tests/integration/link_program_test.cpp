// The real executable against the test peers: it identifies itself, relays
// both ways, survives unplugging, a missing or unreadable credential and a
// missing server, keeps its descriptors and threads steady across
// reconnections, and refuses settings that cannot work before it opens a
// window or a connection. What it shows in its window is checked by the
// control-page tests.
#include "link_peers.hpp"

#include <sys/stat.h>

namespace link_test {
namespace {

class program : public ::testing::Test {
protected:
   void SetUp() override
   {
      server_ = start_simulator(logs_.path());
      dongle_.set_serial("SIM42");
      settings_ = link_settings(server_->port(), dongle_.path());
   }

   void start()
   {
      environment env = {{"PATH", "/usr/bin:/bin"},
                         {"LD_LIBRARY_PATH", ZWL_BUILD_DIR "/tools/sim_dongle"}};
      // No update host unless a test names one: the silent check ends at once.
      if (!settings_.contains("ZWL_UPDATE_URL"))
         env["ZWL_UPDATE_URL"] = "https://127.0.0.1:1/updates/linuxversion.txt";
      if (display_)
         env["DISPLAY"] = *display_;
      else if (char const* display = std::getenv("DISPLAY"))
         env["DISPLAY"] = display;
      for (char const* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
         if (char const* value = std::getenv(name))
            env[name] = value;
      for (auto const& [key, value] : settings_)
         env[key] = value;
      child_process::options o;
      o.stderr_file = logs_ / "program.stderr";
      program_ = std::make_unique<child_process>(
         std::vector<std::string>{ZWL_BUILD_DIR "/zovik-watt-lane"}, env, o);
   }

   void wait_identified(int conn)
   {
      ASSERT_TRUE(server_->wait_count(
         [&](server_event const& e) { return e.event == "frame" && e.conn == conn; }, 2))
         << "connection " << conn
         << "; program's errors: " << read_file(logs_.file("program.stderr"));
   }

   std::string proc(char const* what) const
   {
      return "/proc/" + std::to_string(program_->pid()) + "/" + what;
   }

   temp_dir logs_;
   sim_dongle dongle_;
   std::unique_ptr<simulator> server_;
   std::map<std::string, std::string> settings_;
   std::optional<std::string> display_;  // the test's own X server when unset
   std::unique_ptr<child_process> program_;
};

// A display name with no X server behind it: the window host aborts with
// "No display found." when it gets as far as opening a window.
std::string absent_display()
{
   for (int n = 900; n < 1000; ++n) {
      std::string const number = std::to_string(n);
      if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
          !std::filesystem::exists("/tmp/.X" + number + "-lock"))
         return ":" + number;
   }
   throw std::runtime_error("no free display number");
}

// "127.0.0." with zeros and a final 1: 253 characters that name 127.0.0.1
// without a resolver; its first 21 characters name 127.0.0.0 instead.
std::string const loopback_host_253 = "127.0.0." + std::string(244, '0') + "1";

TEST_F(program, identifies_itself_and_relays_both_ways)
{
   dongle_.set_device("present");
   dongle_.add_input("05 02 0a 0b");
   start();
   wait_identified(1);
   auto frames = server_->frames(1);
   EXPECT_EQ(frames[0].command, 253);
   EXPECT_EQ(frames[0].payload.substr(0, 12), to_hex(std::string("Linux ")));
   EXPECT_EQ(frames[1].raw, "01fc0005" + to_hex(std::string("SIM42")) + std::string(22, '0'));
   ASSERT_TRUE(server_->wait_count([](server_event const& e) { return e.kind == "relay"; }, 1));
   EXPECT_EQ(server_->frames(1)[2].raw.substr(0, 10), "0005020a0b");
   server_->command("route last 1 6 0102");
   ASSERT_TRUE(wait_until([&] { return !dongle_.written().empty(); }));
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
   auto passes = dongle_.count_starting("enumerate");
   ASSERT_TRUE(wait_until([&] { return dongle_.count_starting("enumerate") >= passes + 3; }))
      << "the program does not search for the dongle";
   auto between = measure();
   EXPECT_EQ(between.second, counts.back().second - 1) << "threads";
   EXPECT_EQ(between.first, counts.back().first - 1 - static_cast<int>(handles_per_pass))
      << "descriptors (the server socket and the dongle's handles)";
}

// A credential that is missing, does not decode or is no regular file of a
// sane size fails the session like any other failure: no crash, no dialog,
// nothing that blocks or spins, and the next pass tries again. Read as they
// come, the device would be read for ever and the FIFO (no writer) would
// block the session; the oversized certificate is a good one padded past the
// cap.
TEST_F(program, a_bad_client_credential_fails_the_session_and_the_program_goes_on)
{
   write_file(logs_.file("garbage.key"),
              "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
   std::string const fifo = logs_.file("fifo");
   ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
   std::string const oversized = logs_.file("oversized.pem");
   std::string const good_cert = read_file(creds().client_cert);
   write_file(oversized, good_cert + std::string(64 * 1024 + 1 - good_cert.size(), '\n'));
   struct bad_credential {
      char const* setting;
      std::string value;
   };
   for (auto const& c :
        {bad_credential{"ZWL_CLIENT_KEY", logs_.file("missing.key")},
         bad_credential{"ZWL_CLIENT_KEY", logs_.file("garbage.key")},
         bad_credential{"ZWL_CLIENT_KEY", fifo}, bad_credential{"ZWL_CLIENT_KEY", "/dev/zero"},
         bad_credential{"ZWL_CLIENT_CERT", logs_.file("missing.pem")},
         bad_credential{"ZWL_CLIENT_CERT", ""}, bad_credential{"ZWL_CLIENT_CERT", "/dev/zero"},
         bad_credential{"ZWL_CLIENT_CERT", fifo},
         bad_credential{"ZWL_CLIENT_CERT", logs_.path().string()},  // a directory
         bad_credential{"ZWL_CLIENT_CERT", oversized}}) {
      SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
      auto saved = settings_;
      settings_[c.setting] = c.value;
      dongle_.set_device("present");
      std::size_t before = server_->select(is_event("closed")).size();
      start();
      ASSERT_TRUE(server_->wait_count(is_event("closed"), before + 2, 2 * patience))
         << "the sessions do not end; program's errors: "
         << read_file(logs_.file("program.stderr"));
      EXPECT_TRUE(server_->select(is_event("handshake")).empty());
      EXPECT_EQ(::kill(program_->pid(), 0), 0) << "the program ended";
      program_->stop();
      settings_ = saved;
   }
}

// Each setting that is set but cannot work ends the program at start with
// status 2 and one stderr line naming the variable, before any window (the
// display named here has no server, so reaching the window would abort the
// program instead) and before the dongle or the server is touched.
TEST_F(program, an_invalid_setting_is_refused_at_start_before_any_window_or_connection)
{
   struct refused_setting {
      char const* variable;
      std::string value;
   };
   std::string const good_sha1 = creds().server_sha1;
   std::string lower_sha1 = good_sha1;
   for (char& ch : lower_sha1)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
   ASSERT_NE(lower_sha1, good_sha1) << "the test's fingerprint has no letter";
   display_ = absent_display();
   dongle_.set_device("present");
   for (auto const& c :
        {refused_setting{"ZWL_SERVER_PORT", "abc"}, refused_setting{"ZWL_SERVER_PORT", "0"},
         refused_setting{"ZWL_SERVER_PORT", "70000"}, refused_setting{"ZWL_SERVER_PORT", ""},
         refused_setting{"ZWL_SERVER_HOST", ""},
         refused_setting{"ZWL_SERVER_HOST", loopback_host_253 + "1"},
         refused_setting{"ZWL_SERVER_SHA1", lower_sha1},
         refused_setting{"ZWL_SERVER_SHA1", good_sha1.substr(3)},
         refused_setting{"ZWL_SERVER_SHA1", "not a fingerprint"},
         refused_setting{"ZWL_UPDATE_URL", "http://127.0.0.1:1/updates/linuxversion.txt"},
         refused_setting{"ZWL_WEBSITE_URL", "www.example.com"},
         refused_setting{"ZWL_SUPPORT_MAIL", "mailto:support@example.com"},
         refused_setting{"ZWL_PERMISSIONS_URL", "file:///etc/passwd"}}) {
      SCOPED_TRACE(std::string(c.variable) + "=\"" + c.value.substr(0, 40) + "\"");
      auto saved = settings_;
      settings_[c.variable] = c.value;
      start();
      auto status = program_->wait_exit(patience);
      ASSERT_TRUE(status) << "the program did not end";
      EXPECT_EQ(*status, 2);
      auto lines = lines_of(read_file(logs_.file("program.stderr")));
      ASSERT_EQ(lines.size(), 1u) << read_file(logs_.file("program.stderr"));
      EXPECT_NE(lines[0].find(c.variable), std::string::npos) << lines[0];
      settings_ = saved;
   }
   server_->sync();
   EXPECT_TRUE(server_->select(is_event("accepted")).empty());
   EXPECT_EQ(dongle_.count("open"), 0u);
   EXPECT_TRUE(dongle_.log().empty()) << "the dongle library was used";
}

// Good values at their limits: the 253-character host is used whole (cut to
// 21 characters it would name 127.0.0.0, where the simulator does not
// listen), the port with a leading zero, the pins, the shortest links the
// opener takes. The program starts, reports nothing and connects.
TEST_F(program, settings_at_their_limits_start_and_connect_to_that_host_and_port)
{
   settings_["ZWL_SERVER_HOST"] = loopback_host_253;
   settings_["ZWL_SERVER_PORT"] = "0" + std::to_string(server_->port());
   settings_["ZWL_WEBSITE_URL"] = "http://";
   settings_["ZWL_SUPPORT_MAIL"] = "mailto://";
   settings_["ZWL_PERMISSIONS_URL"] = "https://";
   dongle_.set_device("present");
   start();
   wait_identified(1);
   EXPECT_EQ(::kill(program_->pid(), 0), 0) << "the program ended";
   EXPECT_EQ(read_file(logs_.file("program.stderr")).find("ZWL_"), std::string::npos)
      << read_file(logs_.file("program.stderr"));
}

// Without credentials or pins the program starts and keeps trying, every
// session failing; it names what is missing once, in one line, at start.
TEST_F(program, missing_credentials_are_named_once_and_the_program_keeps_trying)
{
   struct missing_case {
      std::vector<std::string> unset;
   };
   for (auto const& c : {missing_case{{"ZWL_CLIENT_CERT", "ZWL_CLIENT_KEY", "ZWL_SERVER_SUBJECT",
                                       "ZWL_SERVER_SHA1"}},
                         missing_case{{"ZWL_SERVER_SHA1"}}, missing_case{{"ZWL_CLIENT_KEY"}}}) {
      SCOPED_TRACE(c.unset.front() + " and " + std::to_string(c.unset.size() - 1) + " more");
      auto saved = settings_;
      for (auto const& name : c.unset)
         settings_.erase(name);
      dongle_.set_device("present");
      std::size_t before = server_->select(is_event("closed")).size();
      start();
      ASSERT_TRUE(server_->wait_count(is_event("closed"), before + 2, 2 * patience))
         << "the program's errors: " << read_file(logs_.file("program.stderr"));
      EXPECT_EQ(::kill(program_->pid(), 0), 0) << "the program ended";
      std::vector<std::string> notices;
      for (auto const& line : lines_of(read_file(logs_.file("program.stderr"))))
         if (line.find("ZWL_") != std::string::npos)
            notices.push_back(line);
      ASSERT_EQ(notices.size(), 1u) << read_file(logs_.file("program.stderr"));
      for (char const* name :
           {"ZWL_CLIENT_CERT", "ZWL_CLIENT_KEY", "ZWL_SERVER_SUBJECT", "ZWL_SERVER_SHA1"}) {
         bool unset = std::find(c.unset.begin(), c.unset.end(), name) != c.unset.end();
         EXPECT_EQ(notices[0].find(name) != std::string::npos, unset) << name << ": " << notices[0];
      }
      program_->stop();
      settings_ = saved;
   }
}

}  // namespace
}  // namespace link_test
