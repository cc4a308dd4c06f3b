// The toolkit's top-level window on X11. UI thread only.
#pragma once

#include "base_view.hpp"

#include <functional>
#include <string>

namespace cycfi::elements {

struct host_window_record;

class window : non_copyable {
public:
   // The right and bottom of bounds are the window's width and height.
   // Without a display: prints "No display found." and aborts.
   window(std::string const& name, int style, rect const& bounds);
   ~window();  // does not destroy the X window

   extent size() const;
   void size(extent const& p);

   // Called when the window manager asks to close the window, after its view
   // was unregistered and before the X window is destroyed; also when
   // another client destroyed the X window.
   std::function<void()> on_close;

   host_window_record* host() const { return record_; }

private:
   host_window_record* record_;
};

}  // namespace cycfi::elements
