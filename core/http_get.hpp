// One HTTPS GET into memory for the update check. Any thread; it keeps no
// state between calls.
#pragma once

#include <string>

// Limits that keep a host that accepts and then says nothing (or trickles)
// from holding the check forever.
struct transfer_limits
{
   long connect_seconds = 15;   // to establish the connection and TLS
   long stall_seconds = 30;     // below one byte per second for this long aborts
   long total_seconds = 600;    // the whole transfer, an executable included
};

// Fetches `url` into `body` (replacing its contents) with the user agent
// `client_id_string`. True when the transfer completed; the HTTP status is
// not examined, so the body of any response is taken. Redirects are not
// followed. The peer is checked against the system's trusted authorities;
// when the environment variable CURL_CA_BUNDLE names a file, the
// authorities in that file are trusted too (curl's own convention).
bool http_get(std::string const& url, std::string& body, transfer_limits const& limits = {});
