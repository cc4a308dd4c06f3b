// The look of every element: colours, fonts and sizes. The default is a dark
// theme; get_theme() is read by element constructors and by drawing.
#pragma once

#include "elements/color.hpp"
#include "elements/font.hpp"
#include "host/base_view.hpp"

#include <cstdint>

namespace cycfi::elements {

struct theme {
   // Surfaces
   color background_color = rgb8(35, 35, 37);       // page background
   color panel_color = rgb8(28, 28, 30, 0.98f);     // popups, dialogs
   color frame_color = rgb8(220, 220, 220, 0.33f);  // group frames
   float frame_corner_radius = 3.0f;
   float frame_stroke_width = 1.0f;
   float panel_corner_radius = 4.0f;

   // Accents
   color indicator_color = rgba(0, 127 / 255.0f, 1.0f, 1.0f);  // selection, focus
   color default_button_color = rgb8(64, 64, 70);
   color dialog_ok_color = rgba(0, 127 / 255.0f, 1.0f, 0.55f);
   float button_corner_radius = 4.0f;
   rect button_margin = {7, 5, 7, 5};  // around a button's label
   // Buttons: a touch smaller than labels, so the control page's two
   // columns of commands fit its 660-pixel window.
   font_descr button_font = {"Open Sans", 13};
   color disabled_overlay = rgb8(35, 35, 37, 0.6f);  // dims disabled controls

   // Headings (group titles, About title)
   font_descr heading_font = {"Roboto", 15, 50};
   color heading_font_color = rgb8(220, 220, 220, 200 / 255.0f);

   // Labels
   font_descr label_font = {"Open Sans", 14};
   color label_font_color = rgb8(220, 220, 220, 200 / 255.0f);

   // Icons
   font_descr icon_font = {"elements_basic", 16};
   color icon_color = rgb8(220, 220, 220, 200 / 255.0f);
   color icon_button_color = rgb8(220, 220, 220, 230 / 255.0f);

   // Text and input boxes
   font_descr text_box_font = {"Open Sans", 14};
   color text_box_font_color = rgb8(220, 220, 220, 230 / 255.0f);
   color text_box_hilite_color = rgba(0, 127 / 255.0f, 1.0f, 0.45f);
   color text_box_caret_color = rgba(0, 160 / 255.0f, 1.0f, 1.0f);
   color inactive_font_color = rgb8(127, 127, 127);  // placeholder text
   color input_box_color = rgb8(20, 20, 22);
   color input_box_frame_color = rgb8(110, 110, 115);
   float text_box_caret_width = 1.5f;

   // Message boxes and dialogs: the fixed size of a message text.
   extent message_textbox_size = {300, 120};
   float dialog_button_width = 80;

   // Scroll bars
   color scrollbar_color = rgb8(140, 140, 145, 0.45f);
   float scrollbar_width = 8;

   // Menus and lists
   color menu_item_hilite_color = rgba(0, 127 / 255.0f, 1.0f, 0.35f);
};

// The theme in force. UI thread or builder threads may read it; set_theme
// is for start-up only.
theme const& get_theme();
void set_theme(theme const& t);

// Icon code points of the icon font.
namespace icons {
constexpr std::uint32_t down_arrow = 0xE807;
constexpr std::uint32_t info = 0xE849;
constexpr std::uint32_t attention = 0xE84B;
constexpr std::uint32_t question = 0xE84C;
constexpr std::uint32_t hand = 0xF256;
}  // namespace icons

}  // namespace cycfi::elements
