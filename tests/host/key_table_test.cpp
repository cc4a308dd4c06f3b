// The key-code table and the modifier bits, as data.
#include <gtest/gtest.h>

#include "host/key_table.hpp"

#include <X11/keysym.h>

namespace {

using namespace cycfi::elements;

struct keysym_case {
   KeySym sym;
   int code;
};

// Runs are checked at their first and last keys, where an offset error shows: F1 to F24 must be
// 290 to 313, and F25, the very next keysym, must already be unknown. X numbers left and right
// modifiers in pairs, Shift_R right after Shift_L, but the codes put all left ones at 340 to 343
// and the right ones four higher. Meta_L sits in a gap between mapped neighbours.
TEST(key_table, maps_every_run_at_both_ends_and_folds_case)
{
   keysym_case const cases[] = {
      {XK_space, 32},
      {XK_apostrophe, 39},
      {XK_comma, 44},
      {XK_slash, 47},
      {XK_minus, 45},
      {XK_0, 48},
      {XK_9, 57},
      {XK_semicolon, 59},
      {XK_equal, 61},
      {XK_bracketleft, 91},
      {XK_backslash, 92},
      {XK_bracketright, 93},
      {XK_grave, 96},
      {XK_a, 65},
      {XK_z, 90},
      {XK_A, 65},
      {XK_Z, 90},
      {XK_Escape, 256},
      {XK_Return, 257},
      {XK_ISO_Enter, 257},
      {XK_Tab, 258},
      {XK_ISO_Left_Tab, 258},
      {XK_KP_Tab, 258},
      {XK_BackSpace, 259},
      {XK_Insert, 260},
      {XK_Delete, 261},
      {XK_Right, 262},
      {XK_Left, 263},
      {XK_Down, 264},
      {XK_Up, 265},
      {XK_Prior, 266},
      {XK_Next, 267},
      {XK_Home, 268},
      {XK_End, 269},
      {XK_Caps_Lock, 280},
      {XK_Scroll_Lock, 281},
      {XK_Num_Lock, 282},
      {XK_Print, 283},
      {XK_Pause, 284},
      {XK_F1, 290},
      {XK_F12, 301},
      {XK_F24, 313},
      {XK_KP_0, 320},
      {XK_KP_9, 329},
      {XK_KP_Decimal, 330},
      {XK_KP_Divide, 331},
      {XK_KP_Multiply, 332},
      {XK_KP_Subtract, 333},
      {XK_KP_Add, 334},
      {XK_KP_Enter, 335},
      {XK_KP_Equal, 336},
      {XK_Shift_L, 340},
      {XK_Control_L, 341},
      {XK_Alt_L, 342},
      {XK_Super_L, 343},
      {XK_Shift_R, 344},
      {XK_Control_R, 345},
      {XK_Alt_R, 346},
      {XK_Super_R, 347},
      {XK_Menu, 348},
      // Not in the table: printable symbols, the gaps, and everything past 0xFFFF.
      {XK_exclam, -1},
      {XK_quotedbl, -1},
      {XK_colon, -1},
      {XK_at, -1},
      {XK_braceleft, -1},
      {0xFE1F, -1},
      {XK_F25, -1},
      {XK_Meta_L, -1},
      {XK_KP_Space, -1},
      {0x10000, -1},
      {0x1000441, -1},
      {NoSymbol, -1},
   };
   // The cast lets the enum compare with plain numbers, so the table pins the actual values, -1
   // for unknown included.
   for (auto const& c : cases)
      EXPECT_EQ(static_cast<int>(translate_keysym(c.sym)), c.code)
         << "keysym 0x" << std::hex << c.sym;
}

// The expected bits are plain numbers, so renumbering a modifier fails here. Control gives 2 + 16
// = 18, and all four modifiers give 1 + 18 + 4 + 8 = 31.
TEST(key_table, modifier_bits_from_the_event_state)
{
   struct modifier_case {
      unsigned state;
      int bits;
   } const cases[] = {
      {0, 0},
      {ShiftMask, 1},
      {ControlMask, 18},  // control and action together
      {Mod1Mask, 4},
      {Mod4Mask, 8},
      {ShiftMask | ControlMask | Mod1Mask | Mod4Mask, 31},
      {LockMask | Mod2Mask | Mod3Mask | Mod5Mask, 0},  // caps lock, num lock and the rest
      {Button1Mask | ShiftMask, 1},
   };
   // The whole value is compared, so a lock or mouse button bit that leaked through from the state
   // would fail the case.
   for (auto const& c : cases)
      EXPECT_EQ(translate_modifiers(c.state), c.bits) << "state 0x" << std::hex << c.state;
}

}  // namespace
