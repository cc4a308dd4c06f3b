// Renders sample screens to PNG files for a person to look at, and checks
// the pictures for the things a person would notice first.
#include "harness.hpp"

#include <gtest/gtest.h>

namespace el = cycfi::elements;
using namespace el;

namespace {

element_ptr sample_controls(std::shared_ptr<basic_button>& disabled)
{
   auto on = share(button("Turn on", 1.0f, rgba(0, 0.7f, 0, 0.4f)));
   auto off = share(button("Turn off", 1.0f, rgba(1, 0, 0, 0.4f)));
   auto restart = share(button("Restart", 1.0f, rgba(218 / 255.f, 170 / 255.f, 0, 0.8f)));
   disabled = share(button("Firmware update", 1.0f, rgba(0, 0, 1, 0.4f)));
   disabled->enable(false);
   auto [serial, box] = input_box("");
   box->set_text("116012345678");
   auto [pct, pbox] = input_box("", get_theme().text_box_font, 1.0f, 2);
   pbox->set_text("100");
   auto menu = icon_button_menu(icons::down_arrow);

   auto settings = group("Settings", margin(10, margin_top(28, vtile(
      align_center(label("Inverter serial number")),
      margin_top(3, htile(margin_left(2, hmin_size(200, serial)), menu,
                          align_center(margin_left(5, hmin_size(75, button("Apply", 1.0f, rgba(0, 0, 1, 0.4f))))))),
      margin_top(5, hmin_size(200, button("Search", 1.0f, rgba(0, 0, 1, 0.4f))))))));
   auto power = layer(
      valign(0, halign(0.5f, margin({10, 4, 10, 4}, label("Active power limit")))),
      margin(10, margin_top(20, htile(hmin_size(50, pct), margin_left(2, label("%")),
                                      margin_left(10, button("Set", 1.0f, rgba(0, 0, 1, 0.4f)))))),
      frame{});
   auto commands = vtile(margin_top(25, align_center(on)), margin_top(5, align_center(off)),
                         margin_top(5, align_center(restart)));
   auto control = group("Control", margin(10, margin_top(28, htile(commands, margin_left(10, power)))));
   auto data = group("Data", margin({5, 1, 5, 5}, margin_bottom(6, margin_top(45, htile(
      vtile(margin_top(2, align_center(button("Read alarm data", 1.0f, rgba(0, 0, 1, 0.4f)))),
            margin_top(2, align_center(disabled))),
      vtile(margin_top(2, align_center(button("Run data", 1.0f, rgba(0, 0, 1, 0.4f)))),
            margin_top(2, align_center(button("Device info", 1.0f, rgba(0, 0, 1, 0.4f))))))))));
   auto support = group("Support", margin(10, margin_top(35, htile(
      halign(0, button("Open Website", 1.0f, rgba(0, 0, 1, 0.4f))),
      halign(0.5f, button("About", 1.0f, rgba(0, 0, 1, 0.4f))),
      halign(1, button("E-Mail support", 1.0f, rgba(0, 0, 1, 0.4f)))))));
   return share(margin_top(5, vtile(
      htile(margin(5, vtile(settings, margin_top(5, control))), margin(5, data)),
      htile(margin({5, 0, 5, 5}, support)))));
}

}  // namespace

TEST(render, controls_page_dialog_and_list)
{
   view v({660, 500});
   std::shared_ptr<basic_button> disabled;
   v.content(sample_controls(disabled), box_element(get_theme().background_color));
   test::rendering page(v);
   page.save("controls");

   auto dlg = dialog2(v, share(htile(align_top(icon(icons::info, 2.5f)),
      margin_left(20, fixed_size(get_theme().message_textbox_size, static_text_box(
         "Do you want to install the new version now? The program restarts afterwards."))))),
      [] {}, [] {}, "OK", "Cancel", rgba(0, 0, 1, 0.4f));
   v.add(dlg);
   test::rendering with_dialog(v);
   with_dialog.save("dialog");

   // The About box: a heading, labels and a long read-only text that wraps
   // in a vertical scroller.
   std::string licence;
   for (int i = 0; i < 12; ++i)
      licence += "Permission is hereby granted, free of charge, to any person obtaining a copy "
                 "of this software and associated documentation files, to deal in the Software "
                 "without restriction.\n\n";
   view av({660, 500});
   av.content(box_element(get_theme().background_color));
   av.add(dialog1(av, share(vtile(align_center(heading("About Zovik-Watt-Lane")),
                                   align_center(label("Copyright (c) Zovik-Watt-Lane developers")),
                                   margin_top(35, label("Zovik-Watt-Lane uses the following open-source libraries:")),
                                   margin_top(5, hmin_size(600, vscroller(basic_text_box(licence)))))),
                  [] {}, "OK", rgba(0, 0, 1, 0.4f)));
   test::rendering about(av);
   about.save("about");

   // A drop-down selection menu, opened.
   view mv({300, 200});
   auto sm = selection_menu([](std::string_view) {}, {"Low", "Medium", "High power"});
   auto smp = std::make_shared<test::probe<indirect<shared_element<basic_button_menu>>>>(sm);
   mv.content(align_left(align_top(margin(20, smp))), box_element(get_theme().background_color));
   test::draw(mv);
   test::click(mv, test::center(smp->drawn));
   mv.cursor({40, smp->drawn.bottom + 30}, cursor_tracking::hovering);
   test::rendering menu(mv);
   menu.save("menu");
   EXPECT_TRUE(sm->is_menu_open());

   view sv({660, 500});
   sv.content(box_element(get_theme().background_color));
   sv.add(message_box0("Please connect your Dongle.", icons::hand));
   test::rendering status(sv);
   status.save("status");

   auto composer = make_cell_composer(1000, [](std::size_t i) -> element_ptr {
      return share(margin({20, 2, 20, 2}, htile(halign(0, label("Row " + std::to_string(i))),
                                                halign(1, label(std::to_string(i * 7) + " kWh")))));
   });
   auto lst = share(list(composer, true));
   view lv({400, 300});
   lv.content(vscroller(margin(20, hold(lst))), box_element(get_theme().background_color));
   test::rendering listing(lv);
   listing.save("list");
   EXPECT_LT(lst->composed_count(), 30u);
}
