// One mutually authenticated TLS 1.2 session with the control server, and
// the few calls other threads make into it. Botan stays behind this header;
// the client, its socket and the lock that serialises every call into it
// (tls_mutex) are private to the session's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// Runs one session: resolves the server's host (a setting), connects over
// TCP, runs the TLS client and feeds it what arrives until the session ends.
// on_activated runs once the handshake is complete, on_data with each piece
// of decrypted application data; both run on the calling thread while
// tls_mutex is held. Returns 0 when a connection was made (however the
// session then ended) and -1 when none could be made. Nothing is kept or
// resumed across calls. Connection thread only.
int connect_and_run(std::function<void()> on_activated,
                    std::function<void(std::span<std::uint8_t const>)> on_data);

// Sends the bytes as one piece of the TLS stream when a session is active;
// otherwise drops them. Never throws. Any thread.
void send_if_active(std::uint8_t const* data, std::size_t size);

// True while a session exists (from the start of the handshake until its
// tear-down). Any thread.
bool session_exists();

// Ends the current session, if any: sends the closing alert and shuts the
// socket down so that the session loop stops waiting at once. Any thread.
void close_session();
