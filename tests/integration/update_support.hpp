// Fixtures of the update tests: a private temporary directory, child
// processes, and the HTTPS update host (tools/update_host.py) with a
// throw-away certificate that only this test run trusts.
#pragma once

#include "core/update_check.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace update_test {

namespace fs = std::filesystem;

inline long long monotonic_ms()
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// A fresh directory, removed with everything in it at the end.
struct temp_directory
{
   fs::path path;
   temp_directory()
   {
      std::string pattern = (fs::temp_directory_path() / "zwl-update-XXXXXX").string();
      if (!::mkdtemp(pattern.data()))
         throw std::runtime_error("mkdtemp failed");
      path = pattern;
   }
   ~temp_directory()
   {
      std::error_code ignored;
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
      fs::remove_all(path, ignored);
   }
   std::string operator/(std::string const& name) const { return (path / name).string(); }
};

// Starts a program (no shell) and returns its process id, or -1.
inline pid_t spawn(std::vector<std::string> const& args, int stdout_fd = -1)
{
   std::vector<char*> argv;
   for (auto const& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
   argv.push_back(nullptr);
   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   if (stdout_fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
   pid_t pid = -1;
   int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
   posix_spawn_file_actions_destroy(&actions);
   return rc == 0 ? pid : -1;
}

// Waits for a child at most `timeout`; its exit status, or -1 on time-out
// (the child is then killed).
inline int wait_child(pid_t pid, std::chrono::milliseconds timeout)
{
   auto const end = std::chrono::steady_clock::now() + timeout;
   int status = 0;
   while (true)
   {
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid)
         return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (r < 0 && errno != EINTR)
         return -1;
      if (std::chrono::steady_clock::now() > end)
      {
         ::kill(pid, SIGKILL);
         ::waitpid(pid, &status, 0);
         return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
}

inline int run(std::vector<std::string> const& args)
{
   pid_t pid = spawn(args);
   return pid < 0 ? -1 : wait_child(pid, std::chrono::seconds(30));
}

inline std::string read_file(std::string const& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return text.str();
}

// Polls `done` every 10 ms until it holds or `timeout` passes.
template <class Condition>
bool wait_until(Condition done, std::chrono::milliseconds timeout)
{
   auto const end = std::chrono::steady_clock::now() + timeout;
   while (!done())
   {
      if (std::chrono::steady_clock::now() > end)
         return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   return true;
}

// The update host on a loopback port, serving `served_file` as /file.
class update_host
{
public:
   update_host(temp_directory const& dir, std::string const& served_file)
      : cert_(dir / "host-cert.pem"), log_(dir / "host.log")
   {
      std::string const key = dir / "host-key.pem";
      int rc = run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", cert_, "-days", "1",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
      if (rc != 0)
         throw std::runtime_error("openssl failed");
      std::ofstream(log_).close();

      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0)
         throw std::runtime_error("pipe failed");
      pid_ = spawn({"/usr/bin/python3", ZWL_SOURCE_DIR "/tools/update_host.py", "--cert", cert_,
         "--key", key, "--file", served_file, "--log", log_}, fds[1]);
      ::close(fds[1]);
      std::string line;
      pollfd p{fds[0], POLLIN, 0};
      auto const end = monotonic_ms() + 10000;
      while (line.find('\n') == std::string::npos && monotonic_ms() < end)
      {
         if (::poll(&p, 1, 100) <= 0)
            continue;
         char c[64];
         ssize_t n = ::read(fds[0], c, sizeof c);
         if (n <= 0)
            break;
         line.append(c, static_cast<std::size_t>(n));
      }
      ::close(fds[0]);
      port_ = std::atoi(line.c_str());
      if (pid_ < 0 || port_ <= 0)
         throw std::runtime_error("update host did not start");
   }

   ~update_host()
   {
      if (pid_ > 0)
      {
         ::kill(pid_, SIGTERM);
         wait_child(pid_, std::chrono::seconds(5));
      }
   }

   std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
   std::string description_url(std::string const& which) const
   {
      return base() + "/" + which + "/linuxversion.txt";
   }
   std::string const& certificate() const { return cert_; }

   // Each request as {path, user agent}, in arrival order.
   std::vector<std::pair<std::string, std::string>> requests() const
   {
      std::vector<std::pair<std::string, std::string>> out;
      std::istringstream in(read_file(log_));
      std::string line;
      while (std::getline(in, line))
      {
         auto tab = line.find('\t');
         out.emplace_back(line.substr(0, tab),
            tab == std::string::npos ? "" : line.substr(tab + 1));
      }
      return out;
   }

private:
   std::string cert_;
   std::string log_;
   pid_t pid_ = -1;
   int port_ = 0;
};

// The update check's dialogs as stand-ins: they record what the check asks
// and shows, and answer the question with `answer`.
struct recording_ui
{
   int answer = 1;
   std::vector<std::string> questions;
   std::vector<std::string> errors;
   std::vector<std::string> alerts;
   int stops = 0;

   update_ui hooks()
   {
      return {
         [this](std::string const& text) { questions.push_back(text); return answer; },
         [this](std::string const& text) { errors.push_back(text); },
         [this](std::string const& text) { alerts.push_back(text); },
         [this] { ++stops; },
      };
   }
};

// One line of the probe's event log.
struct probe_event
{
   long long ms = 0;
   pid_t pid = 0;
   std::string name;
   std::string detail;
};

inline std::string from_hex(std::string const& hex)
{
   std::string out;
   for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
   return out;
}

inline std::vector<probe_event> probe_events(std::string const& log)
{
   std::vector<probe_event> out;
   std::istringstream in(read_file(log));
   std::string line;
   while (std::getline(in, line))
   {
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
   while ((nul = start.detail.find('\0', from)) != std::string::npos)
   {
      args.push_back(start.detail.substr(from, nul - from));
      from = nul + 1;
   }
   return args;
}

// A test with its own update host and temporary directory, which the
// program's update file and the trusted certificate come from.
class update_host_fixture : public ::testing::Test
{
protected:
   temp_directory dir;
   update_host host{dir, ZWL_UPDATE_PROBE};
   std::string const update_file = dir / "Zovik-Wattlane";

   void SetUp() override
   {
      ::setenv("TMPDIR", dir.path.c_str(), 1);
      ::setenv("CURL_CA_BUNDLE", host.certificate().c_str(), 1);
   }

   // The next fixture makes its directory where this one was made.
   void TearDown() override { ::setenv("TMPDIR", dir.path.parent_path().c_str(), 1); }

   void use_description(std::string const& url) { ::setenv("ZWL_UPDATE_URL", url.c_str(), 1); }
};

}  // namespace update_test
