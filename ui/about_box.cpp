/*
 * Builds the About content and shows it in a popup with one OK button, and offers two smaller
 * builders: an input box and a message beside an icon. show_about_box calls about_box on each
 * opening, so nothing is kept between popups. The builders return new elements and leave placing
 * them to the caller.
 */
#include "ui/about_box.hpp"

#include "core/settings.hpp"
#include "elements/align.hpp"
#include "elements/dialog.hpp"
#include "elements/icon.hpp"
#include "elements/label.hpp"
#include "elements/margin.hpp"
#include "elements/popup.hpp"
#include "elements/scroller.hpp"
#include "elements/size.hpp"
#include "elements/text_box.hpp"
#include "elements/tile.hpp"
#include "ui/licence.hpp"
#include "ui/selection_dialog.hpp"

namespace viewers {

namespace {

// The licence box's size: at least 600 wide (paragraphs wrap inside it) and
// a height that keeps the dialog inside the 500-pixel main window.
constexpr float licence_min_width = 600;
constexpr float licence_height = 250;

}  // namespace

el::element_ptr about_box()
{
   auto licences = el::basic_text_box(licence_text());
   // Set this before the box is moved into the scroller below; after the move, licences no longer
   // holds the text box.
   licences.min_width = licence_min_width;
   return el::share(el::vtile(
      el::halign(0.5f, el::heading("About Zovik-Watt-Lane")),
      el::halign(0.5f, el::label(settings::copyright_notice())),
      el::margin_top(35, el::label("Zovik-Watt-Lane uses the following open-source libraries:")),
      el::margin_top(5, el::hmin_size(licence_min_width,
                                      el::vsize(licence_height, el::vscroller(std::move(licences)))))));
}

void show_about_box(el::view& view)
{
   el::open_popup(el::dialog1(view, about_box(), [] {}, "OK", server_ok_colour), view);
}

std::pair<el::element_ptr, el::input_box_ptr> input_with_text(std::string const& placeholder)
{
   return el::input_box(placeholder, el::get_theme().text_box_font, 1.0f, 2);
}

el::element_ptr message_with_icon(std::string text)
{
   // The icon is aligned to the top, so it stays level with the message's first line when the text
   // wraps.
   return el::share(el::htile(
      el::valign(0.0f, el::icon(el::icons::hand, 2.5f)),
      el::margin_left(20, el::fixed_size(el::get_theme().message_textbox_size,
                                         el::static_text_box(std::move(text))))));
}

}  // namespace viewers
