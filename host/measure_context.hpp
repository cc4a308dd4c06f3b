// The shared context for measuring text where no window is involved (text
// boxes lay out their text with it when they are built).
#pragma once

#include <cairo.h>

#include <mutex>

namespace cycfi::elements {

// Holds the measurement context for the caller's scope. Elements are built on
// worker threads too, and one cairo context must not be used by two threads
// at once, so every use goes through this lock. Any thread.
class measure_context_lock {
public:
   measure_context_lock();
   cairo_t* context() const { return context_; }

private:
   std::unique_lock<std::mutex> lock_;
   cairo_t* context_;
};

}  // namespace cycfi::elements
