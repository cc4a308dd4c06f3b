// Translation of X key symbols and modifier state into the toolkit's codes.
// Internal to host/.
#pragma once

#include "host/base_view.hpp"

#include <X11/Xlib.h>

namespace cycfi::elements {

// The key code of a keysym, folded to lower case first; unknown for every
// keysym the table does not list.
key_code translate_keysym(KeySym sym);

// The toolkit's modifier bits from the state field of a key event. Control
// sets both mod_control and mod_action.
int translate_modifiers(unsigned state);

}  // namespace cycfi::elements
