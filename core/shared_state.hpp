// Process-wide objects of the server link that several threads share. Each
// one says which thread may touch it and under which lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <vector>

#include "core/shared_flags.hpp"  // dongle_updating

namespace Botan::TLS {
class Client;
}

// Concatenated 6-byte ids of the inverters the server knows (message 11).
// UI thread only: the connection thread posts its changes.
extern std::vector<std::uint8_t> known_ids;

// The session's connected socket, -1 outside a session. Written by the
// connection thread under tls_mutex; read by the TLS callbacks, which run
// under tls_mutex too.
extern int server_socket;

// The TLS client of the current session, null outside a session. Read and
// called only under tls_mutex.
extern Botan::TLS::Client* tls_client;

// Serialises every call into the TLS client: sending, feeding received data,
// closing and the session loop's state queries. Recursive because the
// session-activated handler sends from inside a call that holds it.
extern std::recursive_mutex tls_mutex;

// Held by a worker thread from posting its dialog until the answer arrives,
// and around posting anything that replaces the view's content, so that a
// replacement never removes a dialog that a worker waits on.
extern std::mutex ui_mutex;

// The claim of the one thread that waits to rebuild the control page. Taken
// on the connection thread and given back on the UI thread, hence a
// semaphore rather than a mutex.
extern std::binary_semaphore controls_wait_mutex;

// Flags byte of the newest capability message that found ui_mutex busy.
extern std::atomic<std::uint8_t> pending_controls_flags;

// Set while a status dialog of message 2 is showing.
extern std::atomic<bool> server_msg_shown;
