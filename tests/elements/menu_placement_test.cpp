// Where a button's menu opens: below its button when it fits there, moved up
// inside the view when it does not, and scrolling (bar and keys) when it is
// taller than the view, so that every item can be reached and picked.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cycfi::elements;
using elements_test::probe;

namespace {

// A 300 x 200 view with a drop-down button at its top left; the menu lists
// `count` items "Item 1", "Item 2", ... and records what was picked.
struct menu_fixture {
   view v{{300, 200}};
   std::shared_ptr<basic_button_menu> menu = icon_button_menu(icons::down_arrow);
   std::shared_ptr<probe<indirect<shared_element<basic_button_menu>>>> button =
      std::make_shared<probe<indirect<shared_element<basic_button_menu>>>>(menu);
   std::vector<std::shared_ptr<probe<default_label_styler>>> labels;
   std::shared_ptr<probe<panel>> background;
   std::string picked;

   explicit menu_fixture(int count, float button_top = 10)
   {
      menu->on_open_menu = [this, count](basic_button_menu& m) {
         labels.clear();
         auto tile = std::make_shared<vtile_composite>();
         for (int i = 1; i <= count; ++i) {
            auto text = "Item " + std::to_string(i);
            auto label = std::make_shared<probe<default_label_styler>>(text);
            auto item = share(menu_item(hmargin(20.0f, halign(0.0f, label))));
            item->on_click = [this, text] { picked = text; };
            labels.push_back(label);
            tile->push_back(item);
         }
         background = std::make_shared<probe<panel>>();
         m.menu(share(layer(hold(tile), hold(background))));
      };
      v.content(align_left(align_top(margin({10, button_top, 0, 0}, button))));
      elements_test::draw(v);
      elements_test::click(v, elements_test::center(b()));
      draw();
   }

   rect b() const { return button->drawn; }

   // Draws afresh; an item that is not drawn keeps empty bounds.
   void draw()
   {
      for (auto& l : labels)
         l->drawn = {};
      elements_test::draw(v);
   }

   rect item(std::size_t i) const { return labels.at(i)->drawn; }
   // The first item drawn whole inside the view.
   std::size_t first_shown() const
   {
      for (std::size_t i = 0; i < labels.size(); ++i)
         if (shows(i))
            return i;
      return labels.size();
   }
   // An item shows whole when it was drawn inside the view.
   bool shows(std::size_t i) const
   {
      rect r = item(i);
      return r.height() > 0 && r.top >= 0 && r.bottom <= v.size().y;
   }
   // The middle of the scroll bar's track, at height y.
   point bar_at(float y) const
   {
      return {background->drawn.right + 2 + get_theme().scrollbar_width / 2, y};
   }
};

}  // namespace

TEST(menu_placement, a_menu_that_fits_below_its_button_opens_there_and_does_not_scroll)
{
   menu_fixture f(3);
   ASSERT_TRUE(f.menu->is_menu_open());
   EXPECT_FLOAT_EQ(f.background->drawn.top, f.b().bottom);
   EXPECT_FLOAT_EQ(f.background->drawn.left, f.b().left);
   for (std::size_t i = 0; i < 3; ++i)
      EXPECT_TRUE(f.shows(i)) << i;
   // Nothing to scroll: the keys move nothing.
   rect first = f.item(0);
   elements_test::key(f.v, key_code::end);
   f.draw();
   EXPECT_FLOAT_EQ(f.item(0).top, first.top);
}

TEST(menu_placement, a_menu_that_does_not_fit_below_moves_up_inside_the_view_whole)
{
   // Eight items do not fit below a button 150 pixels down a 200-pixel view,
   // but fit in the view.
   menu_fixture f(8, 150);
   ASSERT_TRUE(f.menu->is_menu_open());
   float h = f.background->drawn.height();
   ASSERT_GT(f.b().bottom + h, 200.0f);
   ASSERT_LE(h, 200.0f);
   EXPECT_FLOAT_EQ(f.background->drawn.bottom, 200.0f);
   for (std::size_t i = 0; i < 8; ++i)
      EXPECT_TRUE(f.shows(i)) << i;
   elements_test::click(f.v, elements_test::center(f.item(7)));
   EXPECT_EQ(f.picked, "Item 8");
}

TEST(menu_placement, a_menu_taller_than_the_view_takes_its_height_and_scrolls_with_the_keys)
{
   menu_fixture f(60);
   ASSERT_TRUE(f.menu->is_menu_open());
   EXPECT_TRUE(f.shows(0));
   EXPECT_FALSE(f.shows(59));
   // The menu fills the view's height: the first item at its top.
   EXPECT_FLOAT_EQ(f.item(0).top, 0.0f);

   struct step {
      key_code key;
      char const* name;
   };
   // Down and Page Down move the items up; Up and Page Up back; End shows
   // the last, Home the first again.
   std::size_t first = f.first_shown();
   for (auto s : {step{key_code::down, "Down"}, step{key_code::page_down, "Page Down"}}) {
      elements_test::key(f.v, s.key);
      f.draw();
      EXPECT_GT(f.first_shown(), first) << s.name;
      first = f.first_shown();
   }
   // A page is most of the view's 200 pixels.
   EXPECT_GE(first, 8u);
   for (auto s : {step{key_code::page_up, "Page Up"}, step{key_code::up, "Up"}}) {
      elements_test::key(f.v, s.key);
      f.draw();
      EXPECT_LT(f.first_shown(), first) << s.name;
      first = f.first_shown();
   }
   elements_test::key(f.v, key_code::end);
   f.draw();
   EXPECT_TRUE(f.shows(59));
   EXPECT_FLOAT_EQ(f.item(59).bottom, 200.0f);
   elements_test::key(f.v, key_code::home);
   f.draw();
   EXPECT_EQ(f.first_shown(), 0u);
   EXPECT_FLOAT_EQ(f.item(0).top, 0.0f);

   // Scrolling leaves the menu open; the last item can then be picked.
   elements_test::key(f.v, key_code::end);
   f.draw();
   EXPECT_TRUE(f.menu->is_menu_open());
   elements_test::click(f.v, elements_test::center(f.item(59)));
   EXPECT_EQ(f.picked, "Item 60");
   EXPECT_FALSE(f.menu->is_menu_open());
   EXPECT_EQ(f.v.popup_count(), 0u);
}

TEST(menu_placement, a_long_menus_bar_pages_on_a_track_click_and_its_thumb_drags_to_the_end)
{
   menu_fixture f(60);
   ASSERT_EQ(f.first_shown(), 0u);
   // Low on the track, below the thumb: one page down.
   elements_test::click(f.v, f.bar_at(190));
   f.draw();
   EXPECT_GE(f.first_shown(), 8u);
   EXPECT_FALSE(f.shows(59));
   EXPECT_TRUE(f.menu->is_menu_open());
   EXPECT_TRUE(f.picked.empty());

   elements_test::key(f.v, key_code::home);
   f.draw();
   // The thumb is at the top of the track: dragged to the bottom, it shows
   // the last item.
   mouse_button drag;
   drag.down = true;
   drag.state = mouse_button::left;
   drag.pos = f.bar_at(8);
   elements_test::press(f.v, drag.pos);
   drag.pos = f.bar_at(400);
   f.v.drag(drag);
   elements_test::release(f.v, drag.pos);
   f.draw();
   EXPECT_TRUE(f.shows(59));
   EXPECT_TRUE(f.menu->is_menu_open());
   EXPECT_TRUE(f.picked.empty());
}

TEST(menu_placement, a_wheel_notch_over_a_long_menu_picks_nothing_and_keeps_it_open)
{
   // The wheel arrives as right-button clicks.
   menu_fixture f(60);
   elements_test::click(f.v, elements_test::center(f.item(2)), mouse_button::right);
   f.draw();
   EXPECT_TRUE(f.menu->is_menu_open());
   EXPECT_TRUE(f.picked.empty());
   EXPECT_EQ(f.first_shown(), 0u);
}
