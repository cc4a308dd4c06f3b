// How the client names itself, the stamp of this build, and small text
// utilities of the core. Nothing here keeps state; any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct utsname;

// The build's name and, at the same time, the installed version that the
// update check compares with the offered one ("%Y-%m-%d-%H:%M:%S").
constexpr char const build_stamp[] = "2025-05-11-19:05:49";

// The system calls behind the identification, replaceable so that their
// failures can be tested.
using uname_function = int (*)(struct utsname*);
using gethostname_function = int (*)(char*, std::size_t);

// "Linux " + os_name() + "/Zovik-Watt-Lane-" + build_stamp + "/" + host_name().
// Payload of request 253 and user agent of the update check. Built anew at
// every call.
std::string client_id_string();
std::string client_id_string(uname_function get_uname, gethostname_function get_host);

// Kernel system name, one blank and kernel release; "Unknown" when uname fails.
std::string os_name();
std::string os_name(uname_function get_uname);

// The host name; "Unknown" when gethostname fails.
std::string host_name();
std::string host_name(gethostname_function get_host);

// True when every character is '0'..'9' (true for the empty text).
bool all_digits(char const* text);

// True when every character is a digit, ',' or '.' (true for the empty text).
bool is_decimal_text(char const* text);

// Writes the bytes as upper-case hexadecimal digits, high nibble first, and a
// NUL. Returns 0 on success; -1 when out is null (nothing written); -2 when
// out_size is less than 2 * length + 1 (then only a NUL at out[0], when
// out_size is not 0).
int bytes_to_hex(std::uint8_t const* bytes, std::size_t length, char* out, std::size_t out_size);
