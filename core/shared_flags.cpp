/*
 * Defines the shared locks and flags; the semaphore's claim starts out free.
 */
#include "core/shared_flags.hpp"

std::mutex ui_mutex;
std::binary_semaphore controls_wait_mutex{1};
std::atomic<std::uint8_t> pending_controls_flags{0};
std::atomic<bool> server_msg_shown{false};
std::atomic<bool> dongle_updating{false};
