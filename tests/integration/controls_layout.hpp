// Where the control page's controls are in the 660 x 500 main window, and
// how a screenshot tells an enabled control from a disabled one.
#pragma once

#include "controls_app.hpp"

#include "elements/canvas.hpp"
#include "elements/font.hpp"
#include "elements/text_box.hpp"
#include "elements/theme.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace controls_test {

struct area {
   int left, top, right, bottom;
};

struct control_spot {
   std::string name;
   spot at;              // the control's centre, window coordinates
   std::uint8_t mask;    // flag bits that enable it; 0: never disabled
   std::string request;  // the frame a click sends (hex), empty: none
};

inline std::string const turn_on_frame = "01010000";

// A 20-byte frame (a payload of 1 to 16 bytes): the hex given, then zeros.
inline std::string frame20(std::string hex)
{
   hex.resize(40, '0');
   return hex;
}

// Every clickable control of the page. Frames are the exact bytes on the
// wire: 0x01, command, big-endian length, payload padded to 16.
inline std::vector<control_spot> const page_controls = {
   {"Apply", {297, 85}, 0x01, ""},
   {"Search", {114, 118}, 0x10, frame20("01f7000101")},
   {"Read alarm data", {427, 72}, 0x01, "01080000"},
   {"Firmware update", {578, 72}, 0x08, "01090000"},
   {"Read system config", {427, 102}, 0x01, "01060000"},
   {"Change power limit", {578, 102}, 0x01, "010a0000"},
   {"Grid profile download", {427, 132}, 0x01, "01040000"},
   {"Grid profile upload", {578, 132}, 0x01, "010b0000"},
   {"Firmware info", {427, 162}, 0x01, "010c0000"},
   {"Run data", {578, 162}, 0x01, "010e0000"},
   {"Set energy", {427, 192}, 0x01, "010f0000"},
   {"Device info", {578, 192}, 0x01, "01120000"},
   {"Update dongle", {427, 222}, 0x04, "01fc0000"},
   {"Update dongle BL", {578, 222}, 0x02, "01fa0000"},
   {"Turn on", {66, 238}, 0x01, turn_on_frame},
   {"Turn off", {66, 271}, 0x01, "01020000"},
   {"Restart", {66, 304}, 0x01, "01030000"},
   {"Set (active)", {311, 229}, 0x01, frame20("010d000203e8")},
   {"Set (reactive)", {311, 307}, 0x01, frame20("0111000203e8")},
   {"Open Website", {64, 436}, 0, ""},
   {"Check for updates", {271, 436}, 0, ""},
   {"About", {422, 436}, 0, ""},
   {"E-Mail support", {593, 436}, 0, ""},
};

inline spot const serial_box = {115, 85};
inline spot const known_ids_button = {239, 85};
inline spot const active_percent_box = {196, 229};
inline spot const reactive_percent_box = {196, 307};

// The drop-down's items, top to bottom.
inline spot known_id_item(int index) { return {285, 108 + 20 * index}; }
inline area known_id_item_line(int index) { return {226, 101 + 20 * index, 352, 116 + 20 * index}; }

// The inverter selector: its rows (25 pixels each) and buttons.
inline spot selector_row(int index) { return {330, 248 + 25 * index}; }
inline area selector_row_line(int index) { return {195, 238 + 25 * index, 470, 258 + 25 * index}; }
inline spot const selector_ok = {450, 370};
inline spot const selector_cancel = {350, 370};

// The text inside the "Active power limit" percentage box.
inline area const active_percent_text = {147, 219, 267, 240};

// The text inside the serial-number box.
inline area const serial_box_text = {20, 75, 214, 96};

// The bar of message 4, inside its rounded ends.
inline area const busy_bar_area = {12, 474, 648, 490};

// The mean brightness of a small patch around a spot.
inline double patch_brightness(image const& img, spot s)
{
   return img.mean_brightness(s.x - 8, s.y - 4, s.x + 8, s.y + 4);
}

// The page is up when the group frames and the buttons' blue bodies show:
// "Open Website" is never disabled.
inline bool page_shown(image const& img)
{
   auto p = img.at(20, 436);
   return p.b > p.r + 60;
}

// Flags as shown: a control counts as enabled when its patch looks as it
// does on a page with every control enabled.
inline bool looks_enabled(image const& img, image const& all_enabled, spot s)
{
   return std::abs(patch_brightness(img, s) - patch_brightness(all_enabled, s)) < 4.0;
}

// The serial-number box is dimmed by a lighter overlay when disabled.
inline bool serial_box_enabled(image const& img, image const& all_enabled)
{
   return looks_enabled(img, all_enabled, serial_box);
}

// The first text line of a status page, and of a one-button message dialog
// of the usual size; the dialog's "OK".
inline area const status_text_line = {205, 188, 525, 212};
inline area const dialog_text_line = {205, 163, 525, 187};
inline spot const dialog_ok = {470, 320};
// The permission question is taller: its buttons sit lower.
inline spot const question_ok = {470, 360};
inline spot const question_cancel = {370, 360};

// How wide the text's ink is in the area: from the leftmost to the
// rightmost pixel brighter than the background's dark greys.
inline int ink_width(image const& img, area a)
{
   int left = a.right, right = a.left - 1;
   for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) {
         auto p = img.at(x, y);
         if ((p.r + p.g + p.b) / 3 > 110) {
            left = std::min(left, x);
            right = std::max(right, x);
         }
      }
   return right >= left ? right - left + 1 : 0;
}

// How wide a one-line text's ink is in the message font (which is the label
// font too): cairo's ink extents of the same face at the same size.
inline int text_width(std::string const& text)
{
   namespace el = cycfi::elements;
   el::font f(el::get_theme().text_box_font);
   auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
   auto* cr = cairo_create(surface);
   cairo_set_font_face(cr, f.face());
   cairo_set_font_size(cr, f.size());
   cairo_text_extents_t extents;
   cairo_text_extents(cr, text.c_str(), &extents);
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
   return static_cast<int>(std::lround(extents.width));
}

// The first line of a message as a 300-pixel message box wraps it.
inline std::string first_line(std::string const& text)
{
   namespace el = cycfi::elements;
   el::font f(el::get_theme().text_box_font);
   auto lines = el::wrap_text(f, text, el::get_theme().message_textbox_size.x);
   if (lines.empty())
      return {};
   return text.substr(lines[0].first, lines[0].last - lines[0].first);
}

// The message's first line shows there (by its width, to a few pixels).
inline bool shows_text(image const& img, area line, std::string const& text)
{
   return std::abs(ink_width(img, line) - text_width(first_line(text))) <= 3;
}

// A selected row's highlight (the theme's indicator blue).
inline bool row_selected(image const& img, int index)
{
   auto p = img.at(198, 241 + 25 * index);
   return p.b > 150 && p.r < 60;
}

// The indicator of a busy bar: blue pixels on the black bar.
inline bool busy_shown(image const& img)
{
   for (int x = busy_bar_area.left; x < busy_bar_area.right; x += 4) {
      auto p = img.at(x, (busy_bar_area.top + busy_bar_area.bottom) / 2);
      if (p.b > p.r + 30)
         return true;
   }
   return false;
}

// A dialog button's blue body.
inline bool blue_at(image const& img, spot s)
{
   auto p = img.at(s.x - 25, s.y);
   return p.b > p.r + 60;
}

// The main window's fixture for tests that need to know that the program has
// taken what the simulator sent: the bytes may still be on their way when
// the simulator has written them.
class page_fixture : public app_fixture {
protected:
   // Waits until the program has taken every message sent before: it takes
   // them in order, so the busy bar switched on after them, once shown, says
   // so (and is switched off again).
   void all_taken()
   {
      sim_->message(4, "01");
      ASSERT_TRUE(shows(busy_shown)) << "the busy bar never showed";
      sim_->message(4, "00");
      ASSERT_TRUE(shows([](image const& img) { return !busy_shown(img); }))
         << "the busy bar never went";
   }
};

}  // namespace controls_test
