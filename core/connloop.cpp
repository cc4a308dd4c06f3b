#include "core/connloop.hpp"

#include <cwchar>

#include "core/hid_relay.hpp"
#include "core/senders.hpp"
#include "core/server_stream.hpp"
#include "core/tls_session.hpp"

namespace {

// The parser's state, one for the process; only the connection thread
// touches it.
server_stream_state server_stream;

// The USB serial-number string holds at most 16 characters.
constexpr std::size_t serial_buffer_chars = 17;

}  // namespace

std::string permission_question()
{
   return "The Dongle has been found but can not be accessed!\n\n"
          "You can either restart this software as root, or allow access to the Dongle "
          "for the current user as described at " +
          settings::permissions_url() + ".\n\nOpen the instructions now?";
}

dongle_handles open_dongle(unsigned short vendor_id, unsigned short product_id, std::uint8_t& error)
{
   hid_device_info* list = hid_enumerate(vendor_id, product_id);
   if (!list) {
      error = dongle_absent;
      return {};
   }
   hid_device_info* entry = list;
   while (entry && !(entry->vendor_id == vendor_id && entry->product_id == product_id))
      entry = entry->next;
   if (!entry || !entry->path) {
      hid_free_enumeration(list);
      error = dongle_unlisted;
      return {};
   }
   dongle_handles dongle;
   dongle.reader = hid_open_path(entry->path);
   if (dongle.reader) {
      dongle.writer = hid_open_path(entry->path);
      if (!dongle.writer) {
         // Half a dongle is no dongle: the caller treats it as one that
         // cannot be opened.
         hid_close(dongle.reader);
         dongle.reader = nullptr;
      }
   }
   hid_free_enumeration(list);
   return dongle;
}

void close_dongle(dongle_handles& dongle)
{
   hid_close(dongle.writer);
   hid_close(dongle.reader);
   dongle = {};
}

void on_dongle_updating(payload_view payload) { dongle_updating = payload[0] != 0; }

dongle_session::dongle_session(dongle_handles const& dongle, message_table handlers)
   : writer_(dongle.writer), handlers_(std::move(handlers)),
     relay_(hidreadloop, dongle.reader, &gate_)
{}

dongle_session::~dongle_session()
{
   open_gate();
   join();
}

void dongle_session::open_gate()
{
   if (gate_opened_)
      return;
   gate_opened_ = true;
   gate_.release();
}

void dongle_session::join()
{
   if (relay_.joinable())
      relay_.join();
}

// Runs on the connection thread inside the TLS client's processing, holding
// tls_mutex: the two sends re-enter the lock.
void dongle_session::activated()
{
   if (gate_opened_)
      return;  // identified already; a renegotiation changes nothing
   send_client_id();
   wchar_t serial[serial_buffer_chars] = {};
   // Not examined: after a failed read the string is simply empty.
   (void)hid_get_serial_number_string(writer_, serial, serial_buffer_chars);
   serial[serial_buffer_chars - 1] = 0;
   send_dongle_serial(std::wstring_view(serial, std::wcslen(serial)));
   open_gate();
}

int dongle_session::run()
{
   // A frame cut off by the end of the last session must not continue with
   // this session's bytes.
   reset_server_stream(server_stream);
   server_stream_sink sink;
   sink.dongle_report = [this](std::span<std::uint8_t const> report) {
      // A failed write loses this frame only; the dongle protocol recovers.
      (void)hid_write(writer_, report.data(), report.size());
   };
   sink.application_message = [this](std::uint8_t type, std::span<std::uint8_t const> payload) {
      dispatch_server_message(handlers_, type, payload);
   };
   int result =
      connect_and_run([this] { activated(); },
                      [&sink](std::span<std::uint8_t const> data) {
                         feed_server_stream(server_stream, data.data(), data.size(), sink);
                      });
   // The relay thread sees that the session is gone and ends.
   open_gate();
   return result;
}
