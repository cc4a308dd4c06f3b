// The real program in its own X server with the real peers around it: the
// control-server simulator on loopback, the simulated dongle first on
// LD_LIBRARY_PATH and a recording xdg-open first on PATH.
#pragma once

#include "tests/support/credentials.hpp"
#include "tests/support/files.hpp"
#include "tests/support/hex.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sim_dongle.hpp"
#include "tests/support/simulator.hpp"
#include "tests/support/update_host.hpp"
#include "tests/support/wait.hpp"
#include "tests/support/x_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#ifndef ZWL_BUILD_DIR
#error "ZWL_BUILD_DIR must name the build tree"
#endif

namespace controls_test {

using namespace test_support;
using clock_type = std::chrono::steady_clock;

constexpr char const window_title[] = "Zovik-Watt-Lane";

// Where the control page's controls are, in window coordinates, at 660 x 500.
struct spot {
   int x, y;
};

// Polls a condition until it holds or the time is up; returns whether it did.
template <typename F>
[[nodiscard]] bool eventually(F&& condition, std::chrono::milliseconds timeout = patience,
                              std::chrono::milliseconds step = 20ms)
{
   return wait_until(std::forward<F>(condition), timeout, step);
}

// A recording xdg-open: each call appends its argument count and then each
// argument on a line of its own to the record file.
class url_recorder {
public:
   explicit url_recorder(fs::path dir) : dir_(std::move(dir))
   {
      fs::create_directories(dir_);
      auto script = dir_ / "xdg-open";
      write_file(script,
                 "#!/bin/sh\n"
                 "{ echo \"argc $#\"; for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done; }"
                 " >> \"" +
                    (dir_ / "record").string() + "\"\n");
      fs::permissions(script, fs::perms::owner_all);
   }
   fs::path const& dir() const { return dir_; }
   std::string record() const { return read_file(dir_ / "record"); }
   // The arguments of each call, in call order.
   std::vector<std::vector<std::string>> calls() const
   {
      std::vector<std::vector<std::string>> out;
      for (auto const& line : lines_of(record())) {
         if (line.starts_with("argc "))
            out.emplace_back();
         else if (line.starts_with("arg ") && !out.empty())
            out.back().push_back(line.substr(4));
      }
      return out;
   }

private:
   fs::path dir_;
};

class app_fixture : public ::testing::Test {
protected:
   void SetUp() override
   {
      display_ = std::make_unique<private_display>();
      screen_ = std::make_unique<screen>(display_->name());
      dongle_ = std::make_unique<sim_dongle>(dir_ / "dongle");
      recorder_ = std::make_unique<url_recorder>(dir_ / "bin");
   }

   void TearDown() override
   {
      if (::testing::Test::HasFailure() && program_ && !window_.empty()) {
         // Leave a picture of what the program showed when the test failed.
         try {
            auto file = failure_pictures() / ("controls-failure-" + test_name() + ".png");
            screen_->screenshot(window_).save_png(file);
            std::fprintf(stderr, "screenshot of the failure: %s\n", file.c_str());
         } catch (...) {}
      }
      program_.reset();
      sim_.reset();
   }

   static std::string test_name()
   {
      auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
      return name;
   }

   credentials const& creds() const { return test_credentials(); }

   void start_simulator(bool demo = false)
   {
      simulator::options o;
      o.demo = demo;
      o.stderr_file = dir_ / "simulator.log";
      sim_ = std::make_unique<simulator>(creds(), o);
   }

   environment program_env(std::uint16_t port)
   {
      auto env = screen_->env();
      env["LD_LIBRARY_PATH"] = std::string(ZWL_BUILD_DIR) + "/tools/sim_dongle";
      env["ZWL_SIM_DONGLE_DIR"] = dongle_->path();
      env["ZWL_SERVER_HOST"] = "localhost";
      env["ZWL_SERVER_PORT"] = std::to_string(port);
      env["ZWL_CLIENT_CERT"] = creds().client_cert;
      env["ZWL_CLIENT_KEY"] = creds().client_key;
      env["ZWL_SERVER_SUBJECT"] = creds().server_subject;
      env["ZWL_SERVER_SHA1"] = creds().server_sha1;
      env["ZWL_WEBSITE_URL"] = "https://www.example.com/site";
      env["ZWL_SUPPORT_MAIL"] = "mailto://help@example.com";
      env["ZWL_PERMISSIONS_URL"] = "https://www.example.com/permissions.html";
      // The update host would be the outside world: point it nowhere.
      env["ZWL_UPDATE_URL"] = "https://127.0.0.1:9/updates/linuxversion.txt";
      env["PATH"] = recorder_->dir().string() + ":" + env["PATH"];
      env.erase("XMODIFIERS");
      // Closing the window ends the program while its detached threads may
      // hold a finished relay thread that the connection loop would join
      // later: by design, not a leak.
      if (auto tsan = env.find("TSAN_OPTIONS"); tsan != env.end())
         tsan->second += ":report_thread_leaks=0";
      for (auto const& [name, value] : extra_env_)
         env[name] = value;
      for (auto const& name : unset_env_)
         env.erase(name);
      return env;
   }

   // Starts the program; with port 0 the server is the simulator's.
   void start_program(std::uint16_t port = 0)
   {
      if (port == 0 && sim_)
         port = sim_->port();
      auto argv = launcher_;
      argv.push_back(program_file_.string());
      program_ = std::make_unique<child_process>(
         argv, program_env(port), child_process::options::to_file(dir_ / "program.log"));
      window_ = screen_->wait_window(window_title);
   }

   // Dongle present, simulator up, program started and its session running;
   // returns the simulator's event index just past the handshake.
   std::size_t start_session(bool demo = false)
   {
      dongle_->set_serial("SIM0001");
      dongle_->set_device("present");
      start_simulator(demo);
      start_program();
      auto after = sim_->wait_handshake();
      // Identification (253) and the dongle serial (252) come first.
      sim_->wait_requests(after, 2);
      return sim_->event_count();
   }

   // A picture of the main window; with CONTROLS_SHOTS_DIR set, a copy is
   // kept there for a person to look at.
   image shot(std::string const& name) { return shot_of(window_, name); }

   image shot_of(std::string const& id, std::string const& name)
   {
      auto img = screen_->screenshot(id);
      if (char const* keep = std::getenv("CONTROLS_SHOTS_DIR"); keep && *keep)
         img.save_png(fs::path(keep) / (name + ".png"));
      return img;
   }

   // Waits until a picture of the main window satisfies the check; returns
   // whether it did.
   template <typename Check>
   [[nodiscard]] bool shows(Check&& check, std::chrono::milliseconds timeout = patience)
   {
      int n = 0;
      return eventually([&] { return check(shot("poll" + std::to_string(n++))); }, timeout, 50ms);
   }

   void click(spot s) { screen_->click(window_, s.x, s.y); }

   temp_dir dir_{"zwl-controls"};
   std::unique_ptr<private_display> display_;
   std::unique_ptr<screen> screen_;
   std::unique_ptr<sim_dongle> dongle_;
   std::unique_ptr<url_recorder> recorder_;
   std::unique_ptr<simulator> sim_;
   std::unique_ptr<child_process> program_;
   std::string window_;
   environment extra_env_;               // set before start_program
   std::vector<std::string> unset_env_;  // left out of the program's environment
   // Words in front of the program's path, for a launcher that execs it
   // (such as a shell that lowers a limit first); set before start_program.
   std::vector<std::string> launcher_;
   // The program file started; a test may start a copy of it instead.
   fs::path program_file_ = fs::path(ZWL_BUILD_DIR) / "zovik-watt-lane";
   std::unique_ptr<update_host> update_;

   // The update check of the program goes to the test's update host, which
   // serves a file that only exits.
   void use_update_host(std::string const& which = "good/linuxversion.txt")
   {
      write_file(dir_ / "update-file", "#!/bin/sh\nexit 0\n");
      use_update_host_serving(dir_ / "update-file", which);
   }

   // The same, serving the given file as the update.
   void use_update_host_serving(fs::path const& served, std::string const& which)
   {
      update_ = std::make_unique<update_host>(creds(), served, dir_ / "update.log");
      extra_env_["ZWL_UPDATE_URL"] = update_->url(which);
      extra_env_["CURL_CA_BUNDLE"] = update_->certificate();
      extra_env_["TMPDIR"] = dir_.path().string();
   }
};

}  // namespace controls_test
