// libFuzzer harness for the settings' start-up check. The input is split at
// NUL bytes (which no environment value can hold) into the checked values in
// the order of `settings::values`; a field that is the single byte 0x01, and
// every field past the end of the input, is unset. The check must never
// crash, and what it accepts must be what the program can use: a port
// 1..65535 written in decimal, a host of 1..253 characters, a pin in the
// server check's own form, links the opener takes, an https update URL.
// Sources: core/settings.cpp core/settings_check.cpp core/url_filter.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings_check.hpp"
#include "core/url_filter.hpp"
#include "tests/fuzz/require.hpp"

namespace {

using settings::values;
using slot = std::optional<std::string> values::*;

constexpr slot slots[] = {
   &values::server_host,    &values::server_port,     &values::client_cert, &values::client_key,
   &values::server_subject, &values::server_sha1,     &values::update_url,  &values::website_url,
   &values::support_mail,   &values::permissions_url,
};

constexpr char const* slot_names[] = {
   "ZWL_SERVER_HOST",    "ZWL_SERVER_PORT",     "ZWL_CLIENT_CERT", "ZWL_CLIENT_KEY",
   "ZWL_SERVER_SUBJECT", "ZWL_SERVER_SHA1",     "ZWL_UPDATE_URL",  "ZWL_WEBSITE_URL",
   "ZWL_SUPPORT_MAIL",   "ZWL_PERMISSIONS_URL",
};

constexpr std::size_t slot_count = sizeof slots / sizeof slots[0];

// A second reading of the port rule, written differently from the parser.
std::optional<unsigned long> reference_port(std::string const& text)
{
   if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
   std::size_t const first = text.find_first_not_of('0');
   if (first == std::string::npos || text.size() - first > 5)
      return std::nullopt;
   unsigned long const port = std::stoul(text.substr(first));
   if (port < 1 || port > 65535)
      return std::nullopt;
   return port;
}

// The pin in the form Botan's fingerprint text has: "XX:XX:...", 20 pairs.
bool reference_pin(std::string const& text)
{
   if (text.size() != 59)
      return false;
   for (std::size_t pair = 0; pair < 20; ++pair) {
      for (std::size_t k = 0; k < 2; ++k) {
         char const c = text[pair * 3 + k];
         if (std::string_view("0123456789ABCDEF").find(c) == std::string_view::npos)
            return false;
      }
      if (pair < 19 && text[pair * 3 + 2] != ':')
         return false;
   }
   return true;
}

bool refused(settings::check_result const& result, std::string_view variable)
{
   for (auto const& r : result.refused)
      if (r.variable == variable)
         return true;
   return false;
}

bool listed(std::vector<std::string> const& names, std::string_view variable)
{
   for (auto const& n : names)
      if (n == variable)
         return true;
   return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string_view input(reinterpret_cast<char const*>(data), size);
   values given;
   for (std::size_t i = 0; i < slot_count && !input.empty(); ++i) {
      std::size_t const end = input.find('\0');
      std::string_view const field = input.substr(0, end);
      if (field != "\x01")
         given.*slots[i] = std::string(field);
      input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
   }

   settings::check_result const result = settings::check(given);

   // Only set values are refused, each once, by one of the known names.
   for (std::size_t i = 0; i < result.refused.size(); ++i) {
      bool known = false;
      for (std::size_t s = 0; s < slot_count; ++s)
         if (result.refused[i].variable == slot_names[s]) {
            known = true;
            require((given.*slots[s]).has_value());
         }
      require(known && !result.refused[i].reason.empty());
      for (std::size_t j = 0; j < i; ++j)
         require(result.refused[j].variable != result.refused[i].variable);
      std::string const line = settings::refusal_line(result.refused[i]);
      require(line.find('\n') == std::string::npos &&
              line.find(result.refused[i].variable) != std::string::npos);
   }

   auto const& host = given.server_host;
   if (host)
      require(refused(result, "ZWL_SERVER_HOST") == !(host->size() >= 1 && host->size() <= 253));

   auto const& port = given.server_port;
   if (port) {
      auto const parsed = settings::parse_port(*port);
      auto const reference = reference_port(*port);
      require(parsed.has_value() == reference.has_value());
      require(refused(result, "ZWL_SERVER_PORT") == !parsed.has_value());
      if (parsed)
         require(*parsed >= 1 && *parsed == *reference);
   }

   auto const& pin = given.server_sha1;
   if (pin && !pin->empty())
      require(refused(result, "ZWL_SERVER_SHA1") == !reference_pin(*pin));
   else
      require(!refused(result, "ZWL_SERVER_SHA1"));

   auto const& update = given.update_url;
   if (update)
      require(refused(result, "ZWL_UPDATE_URL") ==
              !(update->size() > 8 && update->compare(0, 8, "https://") == 0));

   for (std::size_t s = 7; s < slot_count; ++s) {  // the three links
      auto const& link = given.*slots[s];
      if (link)
         require(refused(result, slot_names[s]) == !url_scheme_accepted(*link));
   }

   // Credentials and pins are never refused for being absent: listed as
   // missing exactly when unset or empty.
   for (std::size_t s = 2; s <= 5; ++s) {
      auto const& value = given.*slots[s];
      require(listed(result.missing, slot_names[s]) == (!value || value->empty()));
   }
   require(result.missing.size() <= 4);
   if (!result.missing.empty())
      require(settings::missing_line(result.missing).find('\n') == std::string::npos);
   return 0;
}
