/*
 * Takes a snapshot of the settings, judges it against two constant tables and words the verdict
 * for stderr. settings_usable_at_start drives this: values_from_environment fills the snapshot,
 * check compares it with the tables without any I/O, and refusal_line and missing_line build the
 * text. A refused value makes the start fail, while a missing credential only produces a warning.
 * The tables reach the values through pointers to members, so a new checked setting needs a field,
 * a line in the snapshot and a table row.
 */
#include "core/settings_check.hpp"

#include "core/settings.hpp"
#include "core/url_filter.hpp"

#include <array>
#include <cstdio>

namespace settings {
namespace {

constexpr char const program_name[] = "zovik-watt-lane";
// Twenty pairs of two digits plus a colon each, less the colon after the last pair: 59 characters.
constexpr std::size_t sha1_pin_length = 20 * 3 - 1;

bool link_acceptable(std::string_view text) { return url_scheme_accepted(text); }

// One row per checked value that has a form: where it sits, its rule, and
// what the refusal says.
struct rule_row {
   char const* variable;
   // A pointer to member lets the constant table work on whichever values object check is given.
   std::optional<std::string> values::*value;
   bool (*acceptable)(std::string_view);
   char const* reason;
   // When false, an empty value still goes to the rule, so a variable set to nothing is refused
   // rather than replaced by a default.
   bool empty_is_unset;  // credentials and pins: empty means "none"
};

bool port_acceptable(std::string_view text) { return parse_port(text).has_value(); }

// Row order is the order of the refusals. The client certificate, key and subject have no row:
// only their presence is checked, through credential_table.
constexpr std::array rule_table = {
   rule_row{names::server_host, &values::server_host, host_acceptable,
            "must be a host name of 1 to 253 characters", false},
   rule_row{names::server_port, &values::server_port, port_acceptable,
            "must be a port number from 1 to 65535", false},
   rule_row{names::server_sha1, &values::server_sha1, sha1_pin_acceptable,
            "must be a SHA-1 fingerprint of 20 upper-case hex pairs separated by ':'", true},
   rule_row{names::update_url, &values::update_url, update_url_acceptable,
            "must be an https:// URL", false},
   rule_row{names::website_url, &values::website_url, link_acceptable,
            "must start with http://, https:// or mailto:// (other links are never opened)", false},
   rule_row{names::support_mail, &values::support_mail, link_acceptable,
            "must start with http://, https:// or mailto:// (other links are never opened)", false},
   rule_row{names::permissions_url, &values::permissions_url, link_acceptable,
            "must start with http://, https:// or mailto:// (other links are never opened)", false},
};

// The credentials and pins without which no session can succeed.
struct credential_row {
   char const* variable;
   std::optional<std::string> values::*value;
};

// The fingerprint stands in both tables, for its form above and its presence here. It never lands
// in both results, because check skips an empty one in the first loop and reports only an unset or
// empty one in the second.
constexpr std::array credential_table = {
   credential_row{names::client_cert, &values::client_cert},
   credential_row{names::client_key, &values::client_key},
   credential_row{names::server_subject, &values::server_subject},
   credential_row{names::server_sha1, &values::server_sha1},
};

bool is_hex_upper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

values values_from_environment()
{
   values v;
   v.server_host = environment_value(names::server_host);
   v.server_port = environment_value(names::server_port);
   v.client_cert = environment_value(names::client_cert);
   v.client_key = environment_value(names::client_key);
   v.server_subject = environment_value(names::server_subject);
   v.server_sha1 = environment_value(names::server_sha1);
   v.update_url = environment_value(names::update_url);
   v.website_url = environment_value(names::website_url);
   v.support_mail = environment_value(names::support_mail);
   v.permissions_url = environment_value(names::permissions_url);
   return v;
}

std::optional<std::uint16_t> parse_port(std::string_view text)
{
   if (text.empty())
      return std::nullopt;
   std::uint32_t port = 0;
   for (char c : text) {
      if (c < '0' || c > '9')
         return std::nullopt;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      // Testing after each digit keeps the sum from overflowing on long input: it is at most 65535
      // * 10 + 9 = 655359 here. Leading zeros pass, so "0080" gives 80.
      if (port > 65535)
         return std::nullopt;
   }
   if (port == 0)
      return std::nullopt;
   return static_cast<std::uint16_t>(port);
}

bool host_acceptable(std::string_view text)
{
   return !text.empty() && text.size() <= max_host_length;
}

bool sha1_pin_acceptable(std::string_view text)
{
   if (text.size() != sha1_pin_length)
      return false;
   for (std::size_t i = 0; i < text.size(); ++i) {
      // Colons belong at indexes 2, 5, and so on up to 56. The last index, 58, leaves remainder 1,
      // so the text ends in a hex digit.
      bool const separator = i % 3 == 2;
      if (separator ? text[i] != ':' : !is_hex_upper(text[i]))
         return false;
   }
   return true;
}

bool update_url_acceptable(std::string_view text)
{
   constexpr std::string_view scheme = "https://";
   return text.size() > scheme.size() && text.starts_with(scheme);
}

check_result check(values const& given)
{
   check_result result;
   for (auto const& row : rule_table) {
      auto const& value = given.*row.value;
      if (!value || (row.empty_is_unset && value->empty()))
         continue;
      if (!row.acceptable(*value))
         result.refused.push_back({row.variable, row.reason});
   }
   for (auto const& row : credential_table) {
      auto const& value = given.*row.value;
      if (!value || value->empty())
         result.missing.push_back(row.variable);
   }
   return result;
}

std::string refusal_line(refusal const& r)
{
   return std::string(program_name) + ": " + r.variable + " " + r.reason;
}

std::string missing_line(std::vector<std::string> const& missing)
{
   std::string line = std::string(program_name) + ": not set: ";
   for (std::size_t i = 0; i < missing.size(); ++i)
      line += (i ? ", " : "") + missing[i];
   return line + "; every session with the control server fails until they are";
}

bool settings_usable_at_start()
{
   check_result const result = check(values_from_environment());
   for (auto const& r : result.refused)
      std::fprintf(stderr, "%s\n", refusal_line(r).c_str());
   // Refusals end the check before the missing credentials are mentioned, so one run prints either
   // refusals or the missing line, not both.
   if (!result.refused.empty())
      return false;
   if (!result.missing.empty())
      std::fprintf(stderr, "%s\n", missing_line(result.missing).c_str());
   return true;
}

}  // namespace settings
