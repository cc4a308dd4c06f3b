// The locks and flags that several threads share, each with its rule: which
// thread writes it, which reads it, and under which lock. Everything else
// has one owner: the TLS session's state is private to its files, and what
// only the UI thread touches is in ui/ui_state.hpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>

// Held by a worker thread (the connection loop, the update check) from
// posting its dialog until the answer arrives, and by the connection loop
// around posting anything that replaces the view's content, so that a
// replacement never removes a dialog that a worker waits on. Never taken on
// the UI thread, which must stay free to answer the dialog.
extern std::mutex ui_mutex;

// The claim of the one thread that waits to rebuild the control page. Taken
// on the connection thread (message 0) and given back on the UI thread,
// hence a semaphore rather than a mutex.
extern std::binary_semaphore controls_wait_mutex;

// Flags byte of the newest capability message that found ui_mutex busy.
// Written by the connection thread, read by the UI thread when the waiting
// rebuild runs; atomic, no lock.
extern std::atomic<std::uint8_t> pending_controls_flags;

// Set while a status dialog of message 2 is showing: set by the connection
// thread when it posts one, cleared on the UI thread by the dialog's "OK"
// and on the connection thread by every message 0. Atomic, no lock.
extern std::atomic<bool> server_msg_shown;

// Set by the server while the dongle is being updated (message 9, on the
// connection thread); cleared by the connection thread when the dongle is
// opened. Read by the connection loop to choose its status page. Atomic,
// no lock.
extern std::atomic<bool> dongle_updating;
