// The program's settings. They come from the environment, each with a
// built-in default where one exists; the program reads no file of its own.
// Any thread may call these; each reads the environment when called.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

std::string server_host();      // ZWL_SERVER_HOST (at most 21 characters)
std::uint16_t server_port();    // ZWL_SERVER_PORT, 41902
std::string client_cert_path(); // ZWL_CLIENT_CERT, empty when unset
std::string client_key_path();  // ZWL_CLIENT_KEY, empty when unset
std::string server_subject();   // ZWL_SERVER_SUBJECT, empty when unset
std::string server_sha1();      // ZWL_SERVER_SHA1, empty when unset
std::string update_url();       // ZWL_UPDATE_URL
std::string website_link();     // ZWL_WEBSITE_URL
std::string support_mail_link();// ZWL_SUPPORT_MAIL
std::string permissions_url();  // ZWL_PERMISSIONS_URL
std::string copyright_notice(); // ZWL_COPYRIGHT

}  // namespace settings
