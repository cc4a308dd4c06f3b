// Waiting in tests: for a condition, never for a fixed time. Waits are
// generous (the suite runs on loaded two-core machines and under the
// sanitizers) and return as soon as the condition holds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_support {

using namespace std::chrono_literals;

// The default patience of a wait: long enough for a loaded machine. Under
// qemu's user mode emulator (the 32-bit suite where the kernel runs no
// 32-bit code) programs run several times slower: ZWL_TEST_PATIENCE_SCALE,
// a whole factor from 1 to 20, lengthens it for such a run.
inline std::chrono::milliseconds const patience = [] {
   char const* text = std::getenv("ZWL_TEST_PATIENCE_SCALE");
   int factor = text ? std::atoi(text) : 1;
   return std::chrono::milliseconds(30s) * std::clamp(factor, 1, 20);
}();

// What a wait that ran out throws: GoogleTest reports it as the test's
// failure and the test stops there, so it never reads what did not arrive.
class wait_timeout : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

// Polls the condition until it holds or the time is up; returns whether it
// held.
template <typename Condition>
[[nodiscard]] bool wait_until(Condition&& condition, std::chrono::milliseconds timeout = patience,
                              std::chrono::milliseconds step = 5ms)
{
   auto until = std::chrono::steady_clock::now() + timeout;
   for (;;) {
      if (condition())
         return true;
      if (std::chrono::steady_clock::now() >= until)
         return false;
      std::this_thread::sleep_for(step);
   }
}

// Waits for the condition; when it does not hold in time, throws a
// wait_timeout that names what was awaited.
template <typename Condition>
void wait_for(std::string const& what, Condition&& condition,
              std::chrono::milliseconds timeout = patience, std::chrono::milliseconds step = 5ms)
{
   if (!wait_until(condition, timeout, step))
      throw wait_timeout("timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                         what);
}

// A quiet period: a test that checks that something does not happen (no
// further event, no second rebuild, no dialog) watches for this long and
// then judges what it saw. It never stands for a state to come: that is
// waited for with wait_for.
inline void quiet_period(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

// Waits for the condition; when it does not hold in time, throws a
// wait_timeout that names what was awaited and what `seen()`, asked once the
// time is up, says there was instead.
template <typename Condition, typename Seen>
void wait_for_state(std::string const& what, Condition&& condition, Seen&& seen,
                    std::chrono::milliseconds timeout = patience,
                    std::chrono::milliseconds step = 5ms)
{
   if (!wait_until(condition, timeout, step))
      throw wait_timeout("timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                         what + "; instead: " + seen());
}

}  // namespace test_support
