/*
 * Defines the server link's shared objects in their idle state: no socket, no client, claim free.
 */
#include "core/shared_state.hpp"

std::vector<std::uint8_t> known_ids;
int server_socket = -1;
Botan::TLS::Client* tls_client = nullptr;
std::recursive_mutex tls_mutex;
std::mutex ui_mutex;
std::binary_semaphore controls_wait_mutex{1};
std::atomic<std::uint8_t> pending_controls_flags{0};
std::atomic<bool> server_msg_shown{false};
