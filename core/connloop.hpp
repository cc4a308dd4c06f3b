// The connection loop: the connection thread's body. Each pass shows a status
// page, waits half a second, looks for the dongle and, when it can open it,
// runs one session with the control server while a relay thread forwards
// the dongle's reports. A lost dongle or connection leads to the next pass.
//
// The loop is generic over the view: it reaches the user interface only by
// posting to the view (view->post(work)) and through the hooks below, which
// the program's wiring fills; an empty hook is skipped.
#pragma once

#include <hidapi/hidapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/message_dispatch.hpp"
#include "core/settings.hpp"
#include "core/shared_flags.hpp"

constexpr unsigned short dongle_vendor_id = 0x1902;
constexpr unsigned short dongle_product_id = 0x0002;

constexpr char const status_connect_dongle[] = "Please connect your Dongle.";
constexpr char const status_dongle_updating[] = "Your dongle is updating. Do not disconnect it.";
constexpr char const status_connecting[] = "Connecting to server...";
constexpr char const connection_error_text[] = "Error connecting to the server!";

// The question asked when the dongle is there but cannot be opened; it names
// the permissions page (a setting).
std::string permission_question();

// Why open_dongle found nothing: no device with the ids, or no usable entry.
// An empty result with the error left at 0 means the device is there but
// could not be opened (normally for lack of access rights).
constexpr std::uint8_t dongle_absent = 1;
constexpr std::uint8_t dongle_unlisted = 2;

// The dongle, opened twice on the same path for one pass. hidapi's hidraw
// back end frees and replaces a per-handle error string inside both
// hid_read_timeout and hid_write without a lock, so one handle must never be
// used by two threads at once; and a lock around both would make every write
// wait for the read's time-out. So the relay thread reads on a handle of its
// own, and the connection thread writes the server's dongle frames and reads
// the serial number on the other. A hidraw node may be opened more than
// once; both handles reach the same device. The writing handle is given a
// copy of every input report too; nothing reads them, and the kernel keeps
// at most 64 per open node.
struct dongle_handles {
   hid_device* reader = nullptr;  // the relay thread's
   hid_device* writer = nullptr;  // the connection thread's

   explicit operator bool() const { return reader != nullptr; }
};

// Lists the HID devices with the ids and opens the first matching one twice.
// Both handles or none: when either open fails, the result is empty with the
// error as the caller set it, as for a device that cannot be opened.
dongle_handles open_dongle(unsigned short vendor_id, unsigned short product_id,
                           std::uint8_t& error);

// Closes both handles. Only once the relay thread has ended.
void close_dongle(dongle_handles& dongle);

// What the loop asks of the user interface. View is the view's type; every
// hook gets the view's shared pointer.
template <typename View>
struct connloop_hooks {
   using view_ptr = std::shared_ptr<View>;
   // Builds the status page with the text and posts it to the view. Called
   // with ui_mutex held, so it never replaces a worker's open dialog.
   std::function<void(view_ptr const&, char const* text)> post_status_page;
   // Asks a question with "OK" and "Cancel" and waits for the answer: 1 for
   // "OK", 0 for "Cancel". Takes ui_mutex itself.
   std::function<int(view_ptr const&, char const* text)> ask_yes_no;
   // Opens a link in the desktop's browser.
   std::function<void(char const* text, std::uint16_t length)> open_url;
   // Runs on the UI thread: shows the one-button error dialog whose "OK"
   // releases the semaphore. The loop posts it and waits, holding ui_mutex.
   std::function<void(view_ptr const&, char const* text, std::counting_semaphore<1>& done)>
      error_dialog_on_ui;
   // The dongle was opened: build the serial-number box unless it exists.
   std::function<void(view_ptr const&)> ensure_serial_input;
   // Runs on the UI thread at the end of every session: clears the
   // session's state (known ids, inverter list and names, the text of the
   // serial-number box).
   std::function<void(view_ptr const&)> clear_session_on_ui;
   // The table of handlers of the server's application messages for a
   // session. Empty: every application message is ignored.
   std::function<message_table(view_ptr const&)> message_table_for;
};

// The hooks of the loop for views of this type. Set before the loop starts
// by the program's wiring, then only read.
template <typename View>
inline connloop_hooks<View> loop_hooks;

// Message 9's handler: a byte other than 0 sets dongle_updating, 0 clears
// it. Connection thread.
void on_dongle_updating(payload_view payload);

// One session of one pass: the relay thread, the gate that holds it back
// until the identification requests are out, and the server stream's sink.
// Connection thread only.
class dongle_session {
public:
   // Starts the relay thread on the reading handle, held back by the gate.
   dongle_session(dongle_handles const& dongle, message_table handlers);
   ~dongle_session();  // joins the relay thread if join was not called
   dongle_session(dongle_session const&) = delete;
   dongle_session& operator=(dongle_session const&) = delete;

   // Runs the session; returns connect_and_run's result. The gate is open
   // when it returns.
   int run();

   // Waits for the relay thread, which ends within one read time-out.
   void join();

private:
   void activated();
   void open_gate();

   hid_device* writer_;  // connection thread only; the relay thread has the reader
   message_table handlers_;
   std::counting_semaphore<1> gate_{0};
   bool gate_opened_ = false;
   std::thread relay_;
};

// The loop itself. It returns when HID initialisation fails and, when stop
// is given, once stop is set (checked at the start of every pass).
template <typename View>
void run_connection_loop(std::shared_ptr<View> view, std::atomic<bool> const* stop)
{
   connloop_hooks<View> const& hooks = loop_hooks<View>;
   auto post_status = [&](char const* text) {
      std::lock_guard lock(ui_mutex);
      if (hooks.post_status_page)
         hooks.post_status_page(view, text);
   };
   if (hid_init() != 0)
      return;
   std::string const question = permission_question();
   while (!(stop && stop->load())) {
      post_status(dongle_updating ? status_dongle_updating : status_connect_dongle);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));

      std::uint8_t error = 0;
      dongle_handles dongle = open_dongle(dongle_vendor_id, dongle_product_id, error);
      if (!dongle) {
         if (error == 0 && hooks.ask_yes_no && hooks.ask_yes_no(view, question.c_str()) == 1 &&
             hooks.open_url) {
            std::string url = settings::permissions_url();
            hooks.open_url(url.c_str(), static_cast<std::uint16_t>(url.size()));
         }
         continue;
      }

      dongle_updating = false;
      post_status(status_connecting);
      if (hooks.ensure_serial_input)
         hooks.ensure_serial_input(view);

      dongle_session session(dongle, hooks.message_table_for ? hooks.message_table_for(view)
                                                             : message_table{});
      if (session.run() != 0 && hooks.error_dialog_on_ui) {
         std::lock_guard lock(ui_mutex);
         std::counting_semaphore<1> done{0};
         auto const& show = hooks.error_dialog_on_ui;
         view->post([view, &done, &show] { show(view, connection_error_text, done); });
         done.acquire();
      }
      if (hooks.clear_session_on_ui)
         view->post([view, clear = hooks.clear_session_on_ui] { clear(view); });
      session.join();
      close_dongle(dongle);
   }
}

// The connection thread's body, started once by main with the main view.
inline auto const connloop = [](auto view) { run_connection_loop(std::move(view), nullptr); };
