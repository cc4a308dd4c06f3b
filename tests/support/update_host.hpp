// The update host of the tests (tools/update_host.py) over HTTPS on
// loopback, with the test run's update certificate, which the program is
// told to trust (CURL_CA_BUNDLE).
#pragma once

#include "tests/support/credentials.hpp"
#include "tests/support/process.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class update_host {
public:
   // Serves `served_file` as the update file; logs each request into `log`.
   update_host(credentials const& creds, fs::path const& served_file, fs::path const& log);
   ~update_host();
   update_host(update_host const&) = delete;
   update_host& operator=(update_host const&) = delete;

   std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
   // The URL of one of the host's paths ("good/linuxversion.txt" offers a
   // newer build; "hang" never answers).
   std::string url(std::string const& path) const { return base() + "/" + path; }
   // The description URL of one of the host's cases.
   std::string description_url(std::string const& which) const
   {
      return url(which + "/linuxversion.txt");
   }
   std::string const& certificate() const { return cert_; }

   // Each request as {path, user agent}, in arrival order.
   std::vector<std::pair<std::string, std::string>> requests() const;

private:
   std::string cert_;
   fs::path log_;
   std::unique_ptr<child_process> process_;
   int port_ = 0;
};

}  // namespace test_support
