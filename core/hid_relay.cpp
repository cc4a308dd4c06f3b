#include "core/hid_relay.hpp"

#include "core/tls_session.hpp"

void relay_reports(hid_device* device, std::counting_semaphore<1>* gate)
{
   gate->acquire();
   // Byte 0 stays the relay route 0x00; the report lands at offset 1. Bytes
   // past a short report keep what earlier ones left: padding without meaning.
   std::array<std::uint8_t, 1 + max_report_size + 1> frame{};
   while (session_exists()) {
      int n = hid_read_timeout(device, frame.data() + 1, max_report_size, report_timeout_ms);
      if (n == 0)
         continue;
      if (n < 0) {
         close_session();
         return;
      }
      send_if_active(frame.data(), relay_frame_size(frame[2]));
   }
}
