// Puts each keysym that no key carries yet on a key of its own, taking the
// unused keycodes from the top: a keyboard that has these characters, so a
// test types them without remapping a key while the program reads it.
// Shared by the host's tests and the end-to-end tests.
#pragma once

#include <X11/Xlib.h>

#include <vector>

// False when the keyboard ran out of unused keycodes first.
inline bool add_keysyms_to_unused_keys(Display* d, std::vector<unsigned long> const& keysyms)
{
   int low = 0, high = 0;
   XDisplayKeycodes(d, &low, &high);
   int per_key = 0;
   KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per_key);
   auto unused = [&](int code) {
      for (int i = 0; i < per_key; ++i)
         if (map[(code - low) * per_key + i] != NoSymbol)
            return false;
      return true;
   };
   bool all = true;
   int code = high;
   for (unsigned long keysym : keysyms) {
      if (XKeysymToKeycode(d, keysym) != 0)
         continue;
      while (code >= low && !unused(code))
         --code;
      if (code < low) {
         all = false;
         break;
      }
      KeySym list[1] = {keysym};
      XChangeKeyboardMapping(d, code, 1, list, 1);
      --code;
   }
   XFree(map);
   XSync(d, False);
   return all;
}
