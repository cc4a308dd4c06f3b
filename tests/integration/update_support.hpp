// Fixtures of the update tests on the shared test support: the probe's
// event log, the update check's dialogs as stand-ins, and a test with its
// own update host and temporary directory.
#pragma once

#include "core/update_check.hpp"

#include "tests/support/credentials.hpp"
#include "tests/support/files.hpp"
#include "tests/support/hex.hpp"
#include "tests/support/process.hpp"
#include "tests/support/update_host.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace update_test {

using namespace test_support;

// The probe stamps its events with this clock.
inline long long monotonic_ms()
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Starts a program of the test (no shell; the parent-death signal set).
// The update probe's bytes with `tail` after them (which does not stop it
// from running), executable, at `path`.
inline void place_build(std::string const& path, std::string const& tail)
{
   write_file(path, read_file(ZWL_UPDATE_PROBE) + tail);
   ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

inline std::unique_ptr<child_process> start(std::vector<std::string> args)
{
   return std::make_unique<child_process>(std::move(args), current_environment(),
                                          child_process::options{});
}

// Runs a program to its end; its exit status.
inline int run_status(std::vector<std::string> args) { return run(std::move(args)).status; }

// The update check's dialogs as stand-ins: they record what the check asks
// and shows, and answer the question with `answer`.
struct recording_ui {
   int answer = 1;
   std::vector<std::string> questions;
   std::vector<std::string> errors;
   std::vector<std::string> alerts;
   int stops = 0;

   update_ui hooks()
   {
      return {
         [this](std::string const& text) {
            questions.push_back(text);
            return answer;
         },
         [this](std::string const& text) { errors.push_back(text); },
         [this](std::string const& text) { alerts.push_back(text); },
         [this] { ++stops; },
      };
   }
};

// One line of the probe's event log.
struct probe_event {
   long long ms = 0;
   pid_t pid = 0;
   std::string name;
   std::string detail;
};

inline std::vector<probe_event> probe_events(std::string const& log)
{
   std::vector<probe_event> out;
   std::istringstream in(read_file(log));
   std::string line;
   while (std::getline(in, line)) {
      std::istringstream fields(line);
      probe_event e;
      std::string hex;
      fields >> e.ms >> e.pid >> e.name >> hex;
      e.detail = from_hex(hex);
      out.push_back(e);
   }
   return out;
}

// The arguments of a "start" event, argv[0] first.
inline std::vector<std::string> start_args(probe_event const& start)
{
   std::vector<std::string> args;
   std::string::size_type from = 0, nul;
   while ((nul = start.detail.find('\0', from)) != std::string::npos) {
      args.push_back(start.detail.substr(from, nul - from));
      from = nul + 1;
   }
   return args;
}

// What happens to the files of a directory, seen through inotify: a file's
// change of mode ("made executable": the update file gets its execute bits
// only once it is complete and its digest checked) and its removal
// ("removed"), in order.
class directory_watch {
public:
   explicit directory_watch(fs::path const& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
   {
      if (fd_ < 0 || ::inotify_add_watch(fd_, dir.c_str(), IN_ATTRIB | IN_DELETE) < 0)
         throw std::runtime_error("cannot watch " + dir.string());
   }
   ~directory_watch() { ::close(fd_); }
   directory_watch(directory_watch const&) = delete;
   directory_watch& operator=(directory_watch const&) = delete;

   // The events for `name` since the last call.
   std::vector<std::string> events_for(std::string const& name)
   {
      std::vector<std::string> out;
      alignas(inotify_event) char buffer[64 * 1024];
      ssize_t n;
      while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
         for (char* at = buffer; at < buffer + n;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            if (event->len > 0 && name == event->name)
               out.push_back(event->mask & IN_ATTRIB ? "made executable" : "removed");
            at += sizeof(inotify_event) + event->len;
         }
      }
      return out;
   }

private:
   int fd_;
};

// A test with its own update host and temporary directory, which the
// program's update file and the trusted certificate come from.
class update_host_fixture : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-update"};
   update_host host{test_credentials(), ZWL_UPDATE_PROBE, dir / "host.log"};
   std::string const update_file = dir / "Zovik-Wattlane";

   void SetUp() override
   {
      ::setenv("TMPDIR", dir.path().c_str(), 1);
      ::setenv("CURL_CA_BUNDLE", host.certificate().c_str(), 1);
   }

   // The next fixture makes its directory where this one was made.
   void TearDown() override { ::setenv("TMPDIR", dir.path().parent_path().c_str(), 1); }

   void use_description(std::string const& url) { ::setenv("ZWL_UPDATE_URL", url.c_str(), 1); }
};

}  // namespace update_test
