// The update host's wrapper.
#include "tests/support/update_host.hpp"

#include "tests/support/files.hpp"
#include "tests/support/wait.hpp"

#include <poll.h>
#include <unistd.h>

#include <sstream>

#ifndef ZWL_SOURCE_DIR
#error "ZWL_SOURCE_DIR must name the source tree"
#endif

namespace test_support {

// Starts the update host as a child, learns its port from the first line it prints, and later
// reads the requests it logged back from the log file, one tab-separated line each.
update_host::update_host(credentials const& creds, fs::path const& served_file, fs::path const& log)
   : cert_(creds.update_cert), log_(log)
{
   // Written before the child starts, so requests() finds a file even when nothing has been
   // fetched yet.
   write_file(log_, "");
   process_ = std::make_unique<child_process>(
      std::vector<std::string>{"/usr/bin/python3",
                               std::string(ZWL_SOURCE_DIR) + "/tools/update_host.py", "--cert",
                               creds.update_cert, "--key", creds.update_key, "--file",
                               served_file.string(), "--log", log_.string()},
      environment{{"PATH", "/usr/bin:/bin"}}, child_process::options::piped(false));
   // The host prints its port on its first line.
   std::string line;
   auto until = std::chrono::steady_clock::now() + patience;
   // The line may arrive in pieces, so reading goes on to the newline; polling in steps of 100 ms
   // keeps the deadline in force while the child is silent.
   while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{process_->stdout_fd(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0)
         continue;
      char c[64];
      ssize_t n = ::read(process_->stdout_fd(), c, sizeof c);
      if (n <= 0)
         break;
      line.append(c, static_cast<std::size_t>(n));
   }
   // atoi gives 0 for empty text, so a host that ended or stayed silent fails below.
   port_ = std::atoi(line.c_str());
   if (port_ <= 0)
      throw std::runtime_error("the update host did not start");
}

update_host::~update_host() { process_->stop(); }

std::vector<std::pair<std::string, std::string>> update_host::requests() const
{
   std::vector<std::pair<std::string, std::string>> out;
   for (auto const& line : lines_of(read_file(log_))) {
      auto tab = line.find('\t');
      // A line without a tab is all path, with an empty user agent.
      out.emplace_back(line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1));
   }
   return out;
}

}  // namespace test_support
