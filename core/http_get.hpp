// One HTTPS GET for the update check, its body taken piece by piece as it
// arrives. Any thread; it keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Limits that keep a host that accepts and then says nothing (or stops in
// the middle) from holding the check forever. A slow but steady host is
// waited for, however long the whole transfer takes.
struct transfer_limits {
   long connect_seconds = 15;  // to establish the connection and TLS
   long stall_seconds = 30;    // below one byte per second for this long aborts
};

// Takes one piece of the body; false aborts the transfer.
using body_sink = std::function<bool(char const* data, std::size_t size)>;

// Fetches `url` with the user agent `client_id_string`, handing the body to
// `sink` as it arrives. True when the transfer completed; the HTTP status is
// not examined, so the body of any response is taken. A body larger than
// `max_bytes` fails the transfer: at once when the response announces that
// size, otherwise as soon as the bytes received pass it (a body without a
// length, or whose stated length is false, never grows beyond the cap).
// Redirects are not followed. The peer is checked against the system's
// trusted authorities; when the environment variable CURL_CA_BUNDLE names a
// file, the authorities in that file are trusted too (curl's own
// convention).
bool http_get(std::string const& url, std::uint64_t max_bytes, body_sink const& sink,
              transfer_limits const& limits = {});

// The same into memory: `body` is replaced by what arrived.
bool http_get(std::string const& url, std::uint64_t max_bytes, std::string& body,
              transfer_limits const& limits = {});
