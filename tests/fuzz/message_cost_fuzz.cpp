// What one server message costs the connection thread: the message goes
// through the program's own table of handlers (the wiring of the main view,
// with the real readers, dialogs and text layout behind it) on this thread,
// as the connection thread runs it while it holds the TLS lock, and its CPU
// time on this thread must stay under a bound. Time is no feedback for the
// fuzzer; this bound is what makes a message that would stall the dongle
// link a failure. Its seeds hold the long texts (whole messages of up to
// 64 KiB: long words, combining marks, many options and questions) that
// made a message cost seconds when text layout grew with the square of a
// text's length.
//
// The first byte picks the message type: the selection (5) and form (8)
// dialogs, whose texts the server writes, and the status dialog (2); the
// rest is the payload. The others are left out: they open windows (tables,
// alarms), start the desktop's opener (URLs) or keep the view in the
// program's state (the activity indicator, the inverter selector), which a
// view per input cannot give them.
#include "app/wiring.hpp"
#include "elements/view.hpp"
#include "tests/fuzz/require.hpp"
#include "ui/main_window.hpp"

#include <time.h>

#include <cstdio>
#include <memory>

namespace {

// Far above what a message costs now (5 to 15 ms for 64 KiB of text in
// this build, under 80 ms for the first one, which loads the fonts),
// generous for a loaded machine, and far below what one long text cost the
// connection thread before (a third of a second for 64 KiB of words, more
// than 30 s for one long word or combining marks in this build).
constexpr double bound_ms = 250;

constexpr std::uint8_t types[] = {5, 8, 2};

double thread_cpu_ms()
{
   timespec t{};
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
   return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   if (size == 0 || size > 1 + 65535)
      return 0;
   std::uint8_t const type = types[data[0] % sizeof types];
   payload_view const payload(data + 1, size - 1);

   // A view of its own for each input, so inputs stay apart: what the
   // handlers post for the UI thread runs here afterwards, outside the
   // measure, and the dialogs they hand over go with the view.
   auto view = std::make_shared<cycfi::elements::view>(ui::main_window::size);
   message_table const table = main_view_messages(view);

   double const start = thread_cpu_ms();
   dispatch_server_message(table, type, payload);
   double const spent = thread_cpu_ms() - start;
   if (spent > bound_ms) {
      std::fprintf(stderr, "message %u of %zu bytes cost %.0f ms of CPU (bound %.0f ms)\n",
                   unsigned(type), payload.size(), spent, bound_ms);
      require(false);
   }
   view->poll();
   return 0;
}
