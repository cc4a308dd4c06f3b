// The relay of the dongle's input reports up to the control server. One
// relay thread per session; the connection loop starts and joins it.
#pragma once

#include <hidapi/hidapi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <semaphore>

// A relay frame: 0x00, then the report as read (type, length byte N,
// payload). Its size follows the length byte, not the bytes read: 3 + N
// rounded up to 16, at most 3 + 64.
constexpr std::size_t relay_frame_size(std::uint8_t length_byte)
{
   std::size_t padded = length_byte == 0 ? 0 : ((length_byte - 1u) | 15u) + 1u;
   return 3 + (padded < 64 ? padded : 64);
}

// Longest input report that is read, and a read's time-out, which bounds
// how long the thread outlives its session.
constexpr std::size_t max_report_size = 65;
constexpr int report_timeout_ms = 500;

// The relay thread's body: waits on the gate (opened once the identification
// requests are out, or when the session ended first), then forwards every
// input report while a session exists. A failed read (the dongle is gone)
// closes the session. One fixed buffer, no allocation per report. The
// device handle is this thread's alone: the connection thread writes on a
// handle of its own (see dongle_handles).
void relay_reports(hid_device* device, std::counting_semaphore<1>* gate);

inline auto const hidreadloop = [](hid_device* device, std::counting_semaphore<1>* gate) {
   relay_reports(device, gate);
};
