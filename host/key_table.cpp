// The key-code table. Each row maps a run of consecutive keysyms onto a run
// of consecutive key codes, so a single key is a run of length one.
#include "host/key_table.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>

namespace cycfi::elements {

namespace {

// A keysym s from first to last, both included, gets code + (s - first), so a row may span only
// keysyms whose codes rise in the same steps.
struct key_run {
   KeySym first;
   KeySym last;
   int code;  // key code of `first`
};

// No two ranges overlap, so the order of the rows does not matter. Letters are listed in lower
// case alone because translate_keysym folds the case first. The size must equal the number of
// rows: a larger one would add zeroed rows, which match NoSymbol and give it code 0 instead of
// unknown.
constexpr std::array<key_run, 49> key_runs = {{
   {XK_space, XK_space, 32},
   {XK_apostrophe, XK_apostrophe, 39},
   {XK_comma, XK_slash, 44},  // comma, minus, period, slash
   {XK_0, XK_9, 48},
   {XK_semicolon, XK_semicolon, 59},
   {XK_equal, XK_equal, 61},
   {XK_bracketleft, XK_bracketright, 91},  // [ \ ]
   {XK_grave, XK_grave, 96},
   {XK_a, XK_z, 65},
   {XK_Escape, XK_Escape, 256},
   {XK_Return, XK_Return, 257},
   {XK_ISO_Enter, XK_ISO_Enter, 257},
   {XK_Tab, XK_Tab, 258},
   {XK_ISO_Left_Tab, XK_ISO_Left_Tab, 258},
   {XK_KP_Tab, XK_KP_Tab, 258},
   {XK_BackSpace, XK_BackSpace, 259},
   {XK_Insert, XK_Insert, 260},
   {XK_Delete, XK_Delete, 261},
   {XK_Right, XK_Right, 262},
   {XK_Left, XK_Left, 263},
   {XK_Down, XK_Down, 264},
   {XK_Up, XK_Up, 265},
   {XK_Prior, XK_Prior, 266},
   {XK_Next, XK_Next, 267},
   {XK_Home, XK_Home, 268},
   {XK_End, XK_End, 269},
   {XK_Caps_Lock, XK_Caps_Lock, 280},
   {XK_Scroll_Lock, XK_Scroll_Lock, 281},
   {XK_Num_Lock, XK_Num_Lock, 282},
   {XK_Print, XK_Print, 283},
   {XK_Pause, XK_Pause, 284},
   {XK_F1, XK_F24, 290},
   {XK_KP_0, XK_KP_9, 320},
   {XK_KP_Decimal, XK_KP_Decimal, 330},
   {XK_KP_Divide, XK_KP_Divide, 331},
   {XK_KP_Multiply, XK_KP_Multiply, 332},
   {XK_KP_Subtract, XK_KP_Subtract, 333},
   {XK_KP_Add, XK_KP_Add, 334},
   {XK_KP_Enter, XK_KP_Enter, 335},
   {XK_KP_Equal, XK_KP_Equal, 336},
   {XK_Shift_L, XK_Shift_L, 340},
   {XK_Control_L, XK_Control_L, 341},
   {XK_Alt_L, XK_Alt_L, 342},
   {XK_Super_L, XK_Super_L, 343},
   {XK_Shift_R, XK_Shift_R, 344},
   {XK_Control_R, XK_Control_R, 345},
   {XK_Alt_R, XK_Alt_R, 346},
   {XK_Super_R, XK_Super_R, 347},
   {XK_Menu, XK_Menu, 348},
}};

struct modifier_bit {
   unsigned mask;
   int bits;
};

// Reading Mod1 as Alt and Mod4 as Super follows the usual X keyboard mapping. State bits with no
// row, such as Caps Lock and the pointer buttons, are dropped.
constexpr std::array<modifier_bit, 4> modifier_bits = {{
   {ShiftMask, mod_shift},
   {ControlMask, mod_control | mod_action},
   {Mod1Mask, mod_alt},
   {Mod4Mask, mod_super},
}};

}  // namespace

key_code translate_keysym(KeySym sym)
{
   // A keysym without case comes back unchanged in both outputs, so digits and function keys pass
   // through the fold.
   KeySym lower = NoSymbol;
   KeySym upper = NoSymbol;
   XConvertCase(sym, &lower, &upper);
   for (auto const& run : key_runs) {
      // XK_C folds to XK_c, two past XK_a, and gives 65 + 2 = 67.
      if (lower >= run.first && lower <= run.last)
         return static_cast<key_code>(run.code + static_cast<int>(lower - run.first));
   }
   return key_code::unknown;
}

int translate_modifiers(unsigned state)
{
   int result = 0;
   for (auto const& m : modifier_bits)
      if (state & m.mask)
         result |= m.bits;
   return result;
}

}  // namespace cycfi::elements
