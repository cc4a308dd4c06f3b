// Screen facts for code outside host/, which never opens the display itself.
#pragma once

namespace cycfi::elements {

// Height in pixels of the default screen of the display named by the
// environment, read over a connection of its own (so any thread may call
// it); 0 when no display can be opened.
int default_screen_height();

}  // namespace cycfi::elements
