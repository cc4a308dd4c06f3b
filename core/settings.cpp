#include "core/settings.hpp"

#include "core/settings_check.hpp"

#include <cstdlib>
#include <string_view>

namespace settings {
namespace {

constexpr std::string_view default_host = "control.example.com";
constexpr std::string_view default_web_host = "www.example.com";
constexpr std::uint16_t default_port = 41902;

std::string value_or(char const* name, std::string_view fallback)
{
   return environment_value(name).value_or(std::string(fallback));
}

}  // namespace

std::optional<std::string> environment_value(char const* name)
{
   char const* value = std::getenv(name);
   if (!value)
      return std::nullopt;
   return std::string(value);
}

std::string server_host() { return value_or(names::server_host, default_host); }

std::uint16_t server_port()
{
   auto const value = environment_value(names::server_port);
   if (!value)
      return default_port;
   // Start-up refuses a value that is not a port. A caller that skipped that
   // check gets port 0, which no connection accepts, rather than a server
   // the user did not name.
   return parse_port(*value).value_or(0);
}

// An empty credential or pin counts as unset: a missing one, which start-up
// reports and every session then fails on.
std::string client_cert_path() { return value_or(names::client_cert, ""); }
std::string client_key_path() { return value_or(names::client_key, ""); }
std::string server_subject() { return value_or(names::server_subject, ""); }
std::string server_sha1() { return value_or(names::server_sha1, ""); }

std::string update_url()
{
   return value_or(names::update_url,
                   "https://" + std::string(default_web_host) + "/updates/linuxversion.txt");
}

std::string website_link()
{
   return value_or(names::website_url, "https://" + std::string(default_web_host));
}

std::string support_mail_link()
{
   return value_or(names::support_mail, "mailto://support@example.com");
}

std::string permissions_url()
{
   return value_or(names::permissions_url,
                   "https://" + std::string(default_web_host) + "/permissions.html");
}

std::string copyright_notice()
{
   auto const notice = environment_value(names::copyright);
   if (notice && !notice->empty())
      return *notice;
   return "Copyright (c) Zovik-Watt-Lane developers";
}

}  // namespace settings
