#include "settings.hpp"

#include <cstdlib>
#include <string_view>

namespace settings {
namespace {

constexpr std::string_view default_host = "control.example.com";
constexpr std::string_view default_web_host = "www.example.com";
constexpr std::uint16_t default_port = 41902;

std::string from_env(char const* name, std::string_view fallback)
{
   char const* value = std::getenv(name);
   if (value && *value)
      return value;
   return std::string(fallback);
}

}  // namespace

std::string server_host()
{
   std::string host = from_env("ZWL_SERVER_HOST", default_host);
   // The host name travels in a fixed field of at most 21 characters.
   if (host.size() > 21)
      host.resize(21);
   return host;
}

std::uint16_t server_port()
{
   char const* value = std::getenv("ZWL_SERVER_PORT");
   if (!value || !*value)
      return default_port;
   char* end = nullptr;
   unsigned long port = std::strtoul(value, &end, 10);
   if (*end != '\0' || port == 0 || port > 65535)
      return default_port;
   return static_cast<std::uint16_t>(port);
}

std::string client_cert_path() { return from_env("ZWL_CLIENT_CERT", ""); }
std::string client_key_path() { return from_env("ZWL_CLIENT_KEY", ""); }
std::string server_subject() { return from_env("ZWL_SERVER_SUBJECT", ""); }
std::string server_sha1() { return from_env("ZWL_SERVER_SHA1", ""); }

std::string update_url()
{
   return from_env("ZWL_UPDATE_URL",
      "https://" + std::string(default_web_host) + "/updates/linuxversion.txt");
}

std::string website_link()
{
   return from_env("ZWL_WEBSITE_URL", "https://" + std::string(default_web_host));
}

std::string support_mail_link()
{
   return from_env("ZWL_SUPPORT_MAIL", "mailto://support@example.com");
}

std::string permissions_url()
{
   return from_env("ZWL_PERMISSIONS_URL",
      "https://" + std::string(default_web_host) + "/permissions.html");
}

std::string copyright_notice()
{
   return from_env("ZWL_COPYRIGHT", "Copyright (c) Zovik-Watt-Lane developers");
}

}  // namespace settings
