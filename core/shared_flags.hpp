// Flags of the process that several threads read and write.
#pragma once

#include <atomic>

// Set by the server while the dongle is being updated (message 9); cleared
// when the dongle is opened. Chooses the connection loop's status page.
extern std::atomic<bool> dongle_updating;
