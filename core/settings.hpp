// The program's settings. They come from the environment, each with a
// built-in default where one exists; the program reads no file of its own.
// Start-up refuses a set value that is invalid (settings_check.hpp), so in
// the program these readers see only usable values. Any thread may call
// them; each reads the environment when called.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace settings {

// The variables, named once for the readers and the start-up check.
namespace names {
constexpr char const server_host[] = "ZWL_SERVER_HOST";
constexpr char const server_port[] = "ZWL_SERVER_PORT";
constexpr char const client_cert[] = "ZWL_CLIENT_CERT";
constexpr char const client_key[] = "ZWL_CLIENT_KEY";
constexpr char const server_subject[] = "ZWL_SERVER_SUBJECT";
constexpr char const server_sha1[] = "ZWL_SERVER_SHA1";
constexpr char const update_url[] = "ZWL_UPDATE_URL";
constexpr char const website_url[] = "ZWL_WEBSITE_URL";
constexpr char const support_mail[] = "ZWL_SUPPORT_MAIL";
constexpr char const permissions_url[] = "ZWL_PERMISSIONS_URL";
constexpr char const copyright[] = "ZWL_COPYRIGHT";
}  // namespace names

// The variable's value, even when empty; nullopt when it is unset.
std::optional<std::string> environment_value(char const* name);

std::string server_host();        // ZWL_SERVER_HOST, used whole (1-253 characters)
std::uint16_t server_port();      // ZWL_SERVER_PORT, 41902; 0 (never connects) for a refused value
std::string client_cert_path();   // ZWL_CLIENT_CERT, empty when unset
std::string client_key_path();    // ZWL_CLIENT_KEY, empty when unset
std::string server_subject();     // ZWL_SERVER_SUBJECT, empty when unset
std::string server_sha1();        // ZWL_SERVER_SHA1, empty when unset
std::string update_url();         // ZWL_UPDATE_URL
std::string website_link();       // ZWL_WEBSITE_URL
std::string support_mail_link();  // ZWL_SUPPORT_MAIL
std::string permissions_url();    // ZWL_PERMISSIONS_URL
std::string copyright_notice();   // ZWL_COPYRIGHT, the default when unset or empty

}  // namespace settings
