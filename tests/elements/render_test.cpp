// What the elements put on the screen, read back from the pixels: button
// bodies in their colours (dimmed when disabled) with their labels, a
// dialog's panel and message over the page, the highlight of the menu item
// under the pointer, the status message box, and a long list's first rows.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace el = cycfi::elements;
using namespace el;
using elements_test::probe;

namespace {

struct rgb {
   int r, g, b;
};

rgb rgb_of(std::uint32_t pixel)
{
   return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

// A colour painted over an opaque one, as cairo blends it.
rgb over(color top, rgb under)
{
   auto mix = [&](float c, int u) {
      return int(std::lround(c * 255 * top.alpha + u * (1 - top.alpha)));
   };
   return {mix(top.red, under.r), mix(top.green, under.g), mix(top.blue, under.b)};
}

rgb const background = {35, 35, 37};
// The page under a modal popup, which dims the whole view.
rgb const dimmed = over(rgba(0, 0, 0, 0.35f), background);

::testing::AssertionResult near(rgb actual, rgb expected, int tolerance = 3)
{
   if (std::abs(actual.r - expected.r) <= tolerance &&
       std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance)
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure()
          << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not near ("
          << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// Pixels in the rectangle at least this bright on average: text and icons
// (the theme draws them in light grey on dark surfaces).
int bright_pixels(elements_test::rendering const& r, rect area, int brightness = 120)
{
   int n = 0;
   for (int y = int(area.top); y < int(area.bottom); ++y)
      for (int x = int(area.left); x < int(area.right); ++x) {
         rgb p = rgb_of(r.pixel(x, y));
         n += (p.r + p.g + p.b) / 3 >= brightness;
      }
   return n;
}

using button_probe = probe<basic_button>;

std::shared_ptr<button_probe> make_button(char const* text, color body)
{
   return std::make_shared<button_probe>(text, 1.0f, body);
}

// Inside the body, left of the label (the label keeps a margin of 7).
point body_spot(rect b) { return {b.left + 3, (b.top + b.bottom) / 2}; }

}  // namespace

TEST(render, buttons_show_their_body_colour_and_label_and_a_disabled_one_is_dimmed)
{
   color const green = rgba(0, 0.7f, 0, 0.4f), blue = rgba(0, 0, 1, 0.4f);
   auto on = make_button("Turn on", green);
   auto alarms = make_button("Read alarm data", blue);
   auto firmware = make_button("Firmware update", blue);
   firmware->enable(false);
   view v({660, 200});
   v.content(align_center_middle(htile(margin(10, on), margin(10, alarms), margin(10, firmware))),
             box_element(get_theme().background_color));
   elements_test::rendering r(v);

   EXPECT_TRUE(near(rgb_of(r.pixel(2, 2)), background));
   struct {
      char const* name;
      std::shared_ptr<button_probe> button;
      rgb body;
   } const cases[] = {
      {"Turn on", on, over(green, background)},
      {"Read alarm data", alarms, over(blue, background)},
      {"Firmware update (disabled)", firmware, over(blue.opacity(0.4f * 0.35f), background)},
   };
   for (auto const& c : cases) {
      rect b = c.button->drawn;
      ASSERT_GT(b.width(), 20) << c.name;
      point s = body_spot(b);
      EXPECT_TRUE(near(rgb_of(r.pixel(int(s.x), int(s.y))), c.body)) << c.name;
      // The label's ink, inside the body's margins.
      EXPECT_GT(bright_pixels(r, {b.left + 7, b.top + 3, b.right - 7, b.bottom - 3}, 100), 20)
         << c.name;
   }
   // The disabled body is darker than the enabled one of the same colour.
   point a = body_spot(alarms->drawn), f = body_spot(firmware->drawn);
   EXPECT_GT(rgb_of(r.pixel(int(a.x), int(a.y))).b, rgb_of(r.pixel(int(f.x), int(f.y))).b + 30);
}

TEST(render, a_dialog_covers_the_page_with_its_panel_and_shows_its_message_and_ok)
{
   view v({660, 500});
   v.content(box_element(get_theme().background_color));
   auto message =
      std::make_shared<probe<basic_label>>("Do you want to install the new version now?",
                                           font_descr{"Open Sans", 14}, rgb8(220, 220, 220));
   v.add(dialog1(
      v, message, [] {}, "OK", rgba(0, 0, 1, 0.4f)));
   elements_test::rendering r(v);

   rect m = message->drawn;
   ASSERT_GT(m.width(), 100);
   // Centred in the view.
   EXPECT_NEAR((m.left + m.right) / 2, 330, 2);
   EXPECT_GT(bright_pixels(r, m, 150), 50);
   // The panel round the message, the dimmed page outside it.
   rgb const panel = over(get_theme().panel_color, dimmed);
   EXPECT_TRUE(near(rgb_of(r.pixel(int(m.left) - 5, int(m.top + m.bottom) / 2)), panel));
   EXPECT_TRUE(near(rgb_of(r.pixel(5, 5)), dimmed));
   // The OK button's blue body below the message, on the panel.
   rgb const ok = over(rgba(0, 0, 1, 0.4f), panel);
   int ok_pixels = 0;
   for (int y = int(m.bottom); y < 500; ++y)
      for (int x = int(m.left); x < int(m.right); ++x)
         ok_pixels += near(rgb_of(r.pixel(x, y)), ok, 2);
   EXPECT_GT(ok_pixels, 200);
}

TEST(render, the_menu_item_under_the_pointer_is_highlighted)
{
   view v({300, 200});
   auto menu = icon_button_menu(icons::down_arrow);
   std::vector<std::shared_ptr<probe<default_label_styler>>> labels;
   menu->on_open_menu = [&](basic_button_menu& m) {
      auto tile = std::make_shared<vtile_composite>();
      for (char const* text : {"Low", "Medium", "High power"}) {
         labels.push_back(std::make_shared<probe<default_label_styler>>(text));
         tile->push_back(share(menu_item(hmargin(20.0f, halign(0.0f, labels.back())))));
      }
      m.menu(share(layer(hold(tile), panel())));
   };
   auto btn = std::make_shared<probe<indirect<shared_element<basic_button_menu>>>>(menu);
   v.content(align_left(align_top(margin(20, btn))), box_element(get_theme().background_color));
   elements_test::draw(v);
   elements_test::click(v, elements_test::center(btn->drawn));
   elements_test::draw(v);
   ASSERT_EQ(labels.size(), 3u);
   v.cursor(elements_test::center(labels[1]->drawn), cursor_tracking::hovering);
   elements_test::rendering r(v);

   // In the items' left margin, clear of their text.
   auto spot = [&](int i) {
      rect l = labels[i]->drawn;
      return rgb_of(r.pixel(int(l.left) - 10, int(l.top + l.bottom) / 2));
   };
   rgb const panel = over(get_theme().panel_color, background);
   EXPECT_TRUE(near(spot(0), panel));
   EXPECT_TRUE(near(spot(1), over(get_theme().menu_item_hilite_color, panel)));
   EXPECT_TRUE(near(spot(2), panel));
   for (auto const& l : labels)
      EXPECT_GT(bright_pixels(r, l->drawn), 10) << l->get_text();
}

TEST(render, the_status_message_box_shows_its_icon_and_text_on_a_centred_panel)
{
   view v({660, 500});
   v.content(box_element(get_theme().background_color));
   v.add(message_box0("Please connect your Dongle.", icons::hand));
   elements_test::rendering r(v);

   // The panel: 20 round a 300 x 120 text beside the icon, centred, over
   // the dimmed page (the box is modal).
   rgb const panel = over(rgba(28 / 255.0f, 28 / 255.0f, 30 / 255.0f, 0.98f), dimmed);
   EXPECT_TRUE(near(rgb_of(r.pixel(330, 175)), panel));
   EXPECT_TRUE(near(rgb_of(r.pixel(330, 325)), panel));
   EXPECT_TRUE(near(rgb_of(r.pixel(330, 160)), dimmed));
   EXPECT_TRUE(near(rgb_of(r.pixel(330, 340)), dimmed));
   EXPECT_TRUE(near(rgb_of(r.pixel(5, 250)), dimmed));
   // The icon left of the text, at the top; the text's first line only.
   EXPECT_GT(bright_pixels(r, {145, 185, 200, 240}), 30);
   EXPECT_GT(bright_pixels(r, {205, 188, 525, 212}), 60);
   EXPECT_EQ(bright_pixels(r, {205, 215, 525, 310}), 0);
}

TEST(render, a_long_list_draws_its_first_rows_and_composes_only_those)
{
   auto composer = make_cell_composer(1000, [](std::size_t i) -> element_ptr {
      return share(margin({20, 2, 20, 2}, htile(halign(0, label("Row " + std::to_string(i))),
                                                halign(1, label(std::to_string(i * 7) + " kWh")))));
   });
   auto lst = share(list(composer, true));
   view v({400, 300});
   v.content(vscroller(margin(20, hold(lst))), box_element(get_theme().background_color));
   elements_test::rendering r(v);
   EXPECT_LT(lst->composed_count(), 30u);
   // "Row 0" at the top left and "0 kWh" at the right, inside the margins.
   EXPECT_GT(bright_pixels(r, {40, 20, 120, 42}), 20);
   EXPECT_GT(bright_pixels(r, {300, 20, 370, 42}), 20);
   EXPECT_EQ(bright_pixels(r, {0, 0, 400, 18}), 0);
   EXPECT_EQ(bright_pixels(r, {0, 0, 38, 300}), 0);
}
