// The real program in its own X server with the real peers around it: the
// control-server simulator on loopback, the simulated dongle first on
// LD_LIBRARY_PATH and a recording xdg-open first on PATH.
#pragma once

#include "controls_peers.hpp"
#include "controls_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace controls_test {

constexpr char const window_title[] = "Zovik-Watt-Lane";

// Where the control page's controls are, in window coordinates, at 660 x 500.
struct spot {
   int x, y;
};

class app_fixture : public ::testing::Test {
protected:
   void SetUp() override
   {
      display_ = std::make_unique<private_display>();
      screen_ = std::make_unique<screen>(display_->name());
      creds_ = std::make_unique<credentials>(dir_.path());
      dongle_ = std::make_unique<dongle>(dir_ / "dongle");
      recorder_ = std::make_unique<url_recorder>(dir_ / "bin");
   }

   void TearDown() override
   {
      if (::testing::Test::HasFailure() && program_ && !window_.empty()) {
         // Leave a picture of what the program showed when the test failed.
         try {
            auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
            auto file = fs::temp_directory_path() / ("controls-failure-" + name + ".png");
            screen_->screenshot(window_, file);
            std::fprintf(stderr, "screenshot of the failure: %s\n", file.c_str());
         }
         catch (...) {
         }
      }
      program_.reset();
      sim_.reset();
   }

   void start_simulator(bool demo = false)
   {
      sim_ = std::make_unique<simulator>(*creds_, demo);
   }

   environment program_env(std::uint16_t port)
   {
      auto env = screen_->env();
      env["LD_LIBRARY_PATH"] = std::string(ZWL_BUILD_DIR) + "/tools/sim_dongle";
      env["ZWL_SIM_DONGLE_DIR"] = dongle_->dir().string();
      env["ZWL_SERVER_HOST"] = "localhost";
      env["ZWL_SERVER_PORT"] = std::to_string(port);
      env["ZWL_CLIENT_CERT"] = creds_->client_cert.string();
      env["ZWL_CLIENT_KEY"] = creds_->client_key.string();
      env["ZWL_SERVER_SUBJECT"] = creds_->server_subject;
      env["ZWL_SERVER_SHA1"] = creds_->server_sha1;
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
      argv.push_back(std::string(ZWL_BUILD_DIR) + "/zovik-watt-lane");
      program_ = std::make_unique<child_process>(argv, program_env(port),
                                                 child_process::options::to_file(dir_ / "program.log"));
      window_ = screen_->wait_window(window_title);
   }

   // Dongle present, simulator up, program started and its session running;
   // returns the simulator's event index just past the handshake.
   std::size_t start_session(bool demo = false)
   {
      dongle_->serial("SIM0001");
      dongle_->set("present");
      start_simulator(demo);
      start_program();
      auto after = sim_->wait_handshake();
      // Identification (253) and the dongle serial (252) come first.
      sim_->wait_requests(after, 2);
      return sim_->event_count();
   }

   // A screenshot of the main window; with CONTROLS_SHOTS_DIR set, a copy is
   // kept there for a person to look at.
   fs::path shot(std::string const& name)
   {
      auto file = screen_->screenshot(window_, dir_ / (name + ".png"));
      if (char const* keep = std::getenv("CONTROLS_SHOTS_DIR"); keep && *keep) {
         std::error_code ec;
         fs::copy_file(file, fs::path(keep) / file.filename(),
                       fs::copy_options::overwrite_existing, ec);
      }
      return file;
   }

   // Waits until a screenshot satisfies the check; returns whether it did.
   template <typename Check>
   bool shows(Check&& check, std::chrono::milliseconds timeout = 5s)
   {
      int n = 0;
      return eventually(
         [&] {
            auto file = shot("poll" + std::to_string(n++));
            image img(file);
            return check(img);
         },
         timeout, 100ms);
   }

   void click(spot s) { screen_->click(window_, s.x, s.y); }

   temp_dir dir_;
   std::unique_ptr<private_display> display_;
   std::unique_ptr<screen> screen_;
   std::unique_ptr<credentials> creds_;
   std::unique_ptr<dongle> dongle_;
   std::unique_ptr<url_recorder> recorder_;
   std::unique_ptr<simulator> sim_;
   std::unique_ptr<child_process> program_;
   std::string window_;
   environment extra_env_;               // set before start_program
   std::vector<std::string> unset_env_;  // left out of the program's environment
   // Words in front of the program's path, for a launcher that execs it
   // (such as a shell that lowers a limit first); set before start_program.
   std::vector<std::string> launcher_;
   std::unique_ptr<update_host_peer> update_;

   // The update check of the program goes to the test's update host.
   void use_update_host(std::string const& which = "good/linuxversion.txt")
   {
      update_ = std::make_unique<update_host_peer>(dir_.path());
      extra_env_["ZWL_UPDATE_URL"] = update_->url(which);
      extra_env_["CURL_CA_BUNDLE"] = update_->certificate().string();
      extra_env_["TMPDIR"] = dir_.path().string();
   }
};

}  // namespace controls_test
