// Buttons and menu items: a completed left click runs the action once; a
// disabled control, the right button (the wheel) and a release outside do
// nothing.
#include "harness.hpp"

#include <gtest/gtest.h>

using namespace cycfi::elements;
using elements_test::probe;

namespace {

// Holds one button centred in a 300 by 100 view, with a count of the clicks its action has seen.
// The click action captures this, so a fixture has to stay where it was built; the tests keep it
// as a local and pass its members on.
struct fixture {
   view v{{300, 100}};
   std::shared_ptr<probe<basic_button>> btn =
      std::make_shared<probe<basic_button>>("Turn on", 1.0f, rgba(0, 0.7f, 0, 0.4f));
   int clicks = 0;

   fixture()
   {
      btn->on_click = [this](bool) { ++clicks; };
      v.content(align_center_middle(btn));
      // The probe records its bounds while it is drawn, so one drawing has to come before inside()
      // is used. Without it, drawn would still hold its initial value and the clicks would miss
      // the button.
      elements_test::draw(v);
   }
   point inside() const { return elements_test::center(btn->drawn); }
};

}  // namespace

TEST(button, a_left_click_runs_the_action_once_on_release)
{
   fixture f;
   elements_test::press(f.v, f.inside());
   // The press alone must not count; the action belongs to the release.
   EXPECT_EQ(f.clicks, 0);
   EXPECT_TRUE(f.btn->is_pressed());
   elements_test::release(f.v, f.inside());
   EXPECT_EQ(f.clicks, 1);
   EXPECT_FALSE(f.btn->is_pressed());
}

TEST(button, no_action_when_the_click_cannot_count)
{
   struct row {
      char const* what;
      bool disabled;
      mouse_button::what which;
      bool release_outside;
   };
   row const rows[] = {
      {"disabled", true, mouse_button::left, false},
      {"right button (wheel notch)", false, mouse_button::right, false},
      {"middle button", false, mouse_button::middle, false},
      {"released outside", false, mouse_button::left, true},
   };
   // Each row presses and releases with the same mouse button and breaks one condition of a valid
   // click, so a failure points at that condition.
   for (auto const& r : rows) {
      SCOPED_TRACE(r.what);
      // A new fixture for each row starts the count at 0 and leaves no pressed or disabled state
      // behind from the row before.
      fixture f;
      f.btn->enable(!r.disabled);
      elements_test::press(f.v, f.inside(), r.which);
      // The point 2, 2 lies in the view's corner, away from the centred button.
      elements_test::release(f.v, r.release_outside ? point{2, 2} : f.inside(), r.which);
      EXPECT_EQ(f.clicks, 0);
      EXPECT_FALSE(f.btn->is_pressed());
   }
}

TEST(button, a_press_outside_does_not_press_it)
{
   fixture f;
   elements_test::click(f.v, {2, 2});
   EXPECT_EQ(f.clicks, 0);
}

TEST(button, disabled_look_differs_from_enabled)
{
   fixture f;
   auto p = elements_test::center(f.btn->drawn);
   std::uint32_t enabled_px, disabled_px;
   {
      elements_test::rendering r(f.v);
      // Both pictures are sampled at the same spot, 3 pixels in from the button's left edge at mid
      // height, so a difference comes from the button's state and not from the position.
      enabled_px = r.pixel(int(f.btn->drawn.left) + 3, int(p.y));
   }
   f.btn->enable(false);
   {
      elements_test::rendering r(f.v);
      disabled_px = r.pixel(int(f.btn->drawn.left) + 3, int(p.y));
   }
   EXPECT_NE(enabled_px, disabled_px);
}

TEST(button, hover_and_drag_out_change_the_look_state)
{
   fixture f;
   f.v.cursor(f.inside(), cursor_tracking::hovering);
   EXPECT_TRUE(f.btn->is_hovered());
   f.v.cursor({1, 1}, cursor_tracking::hovering);
   EXPECT_FALSE(f.btn->is_hovered());

   elements_test::press(f.v, f.inside());
   // The mouse button is still down while the pointer moves to 1, 1. Leaving the button has to
   // clear the pressed state already here, before the release, which then runs no action.
   mouse_button drag_out{true, 0, mouse_button::left, 0, {1, 1}};
   f.v.drag(drag_out);
   EXPECT_FALSE(f.btn->is_pressed());
   elements_test::release(f.v, {1, 1});
   EXPECT_EQ(f.clicks, 0);
}

TEST(button_menu, builds_its_menu_each_time_and_an_item_runs_then_closes)
{
   view v({400, 300});
   auto menu = icon_button_menu(icons::down_arrow);
   int opened = 0;
   std::string picked;
   // Runs at each opening and numbers the item by the count so far, so a menu kept from the first
   // opening would show up as a wrong count or label.
   menu->on_open_menu = [&](basic_button_menu& m) {
      ++opened;
      auto item = share(menu_item("Item " + std::to_string(opened)));
      // The count is captured by value, so an item keeps the number it was built with; picked is
      // captured by reference to reach the test's variable.
      item->on_click = [&picked, opened] { picked = "Item " + std::to_string(opened); };
      m.menu(share(layer(vtile(hold(item)), panel())));
   };
   // The menu is shared between the view and the test: indirect places it in the layout, the probe
   // around it records where, and the test can still ask menu for its state.
   auto btn = std::make_shared<probe<indirect<shared_element<basic_button_menu>>>>(menu);
   v.content(align_left(align_top(margin(10, btn))));
   elements_test::draw(v);
   rect b = btn->drawn;

   elements_test::click(v, elements_test::center(b));
   EXPECT_EQ(opened, 1);
   ASSERT_TRUE(menu->is_menu_open());
   // Draws the opened menu before it is clicked, so that its items have been laid out.
   elements_test::draw(v);

   // The menu opens below the button, extending to the right.
   point in_item{b.left + 10, b.bottom + 8};
   elements_test::click(v, in_item, mouse_button::right);  // a wheel notch picks nothing
   EXPECT_TRUE(picked.empty());
   EXPECT_TRUE(menu->is_menu_open());
   elements_test::click(v, in_item);
   EXPECT_EQ(picked, "Item 1");
   EXPECT_FALSE(menu->is_menu_open());
   EXPECT_EQ(v.popup_count(), 0u);

   elements_test::click(v, elements_test::center(b));
   EXPECT_EQ(opened, 2);
   elements_test::draw(v);
   elements_test::click(v, {390, 290});  // outside: closes without picking
   EXPECT_FALSE(menu->is_menu_open());
   // The second menu held "Item 2", so an unchanged text shows that the outside click did not run
   // the new item.
   EXPECT_EQ(picked, "Item 1");
}

TEST(selection_menu, shows_the_first_label_and_reports_a_pick)
{
   view v({400, 300});
   std::string chosen;
   auto menu = selection_menu([&](std::string_view s) { chosen = s; }, {"Low", "High"});
   auto btn = std::make_shared<probe<indirect<shared_element<basic_button_menu>>>>(menu);
   v.content(align_left(align_top(margin(10, btn))));
   elements_test::draw(v);
   EXPECT_EQ(menu->get_text(), "Low");
   rect b = btn->drawn;
   elements_test::click(v, elements_test::center(b));
   elements_test::draw(v);
   // Items follow the menu's top padding of 4; each is one label high.
   float item_h = b.height();
   // Aims at the second item. "High" differs from the label shown at first, so a click that landed
   // on "Low" would fail both checks below.
   elements_test::click(v, {b.left + 10, b.bottom + 4 + item_h * 0.5f + 19});
   EXPECT_EQ(chosen, "High");
   EXPECT_EQ(menu->get_text(), "High");
}
