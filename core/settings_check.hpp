// The start-up check of the settings. A value that is set but cannot be used
// (a port that is not a port, a host name cut short or empty, a pin that can
// never match, a link the opener would drop) stops the program before any
// window or connection, with one line on stderr per refused variable and
// exit status 2. Unset credentials and pins are allowed (every session then
// fails); the program says once which are missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

constexpr std::size_t max_host_length = 253;  // the longest DNS name
constexpr int refused_exit_status = 2;

// The checked settings as the environment gives them; nullopt when unset.
struct values {
   std::optional<std::string> server_host, server_port;
   std::optional<std::string> client_cert, client_key, server_subject, server_sha1;
   std::optional<std::string> update_url, website_url, support_mail, permissions_url;
};

// Reads the checked variables from the environment. Any thread.
values values_from_environment();

// A set value that the program cannot use.
struct refusal {
   std::string variable;
   std::string reason;
};

struct check_result {
   std::vector<refusal> refused;      // in the order of the settings table
   std::vector<std::string> missing;  // credentials and pins unset or empty
};

// The whole rule, without I/O: what is refused and what is missing.
check_result check(values const& given);

// The rules, one per kind of value. Pure.
// 1 to 65535 in decimal digits only (no sign, no blanks).
std::optional<std::uint16_t> parse_port(std::string_view text);
// 1 to 253 bytes; used whole.
bool host_acceptable(std::string_view text);
// Twenty upper-case hex pairs joined by ':', the form the server check
// compares byte for byte (a lower-case pin could never match).
bool sha1_pin_acceptable(std::string_view text);
// "https://" and more: the update is trusted through its description, which
// only TLS protects.
bool update_url_acceptable(std::string_view text);

// The stderr lines, without their line end.
std::string refusal_line(refusal const& r);
std::string missing_line(std::vector<std::string> const& missing);

// Checks the environment and writes the lines to stderr; false when the
// program must end with refused_exit_status. Main thread, at start.
bool settings_usable_at_start();

}  // namespace settings
