// The About box with the real program: it opens from the control page,
// sends nothing, its licence text is read-only and scrolls to its end, and
// each opening starts fresh at the top.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

bool dialog_up(image const& img) { return img.at(3, 3).r < 30; }

spot const about_button = {422, 435};

class AboutBox : public viewers_fixture {
protected:
   std::optional<spot> open_about()
   {
      click_main(about_button);
      // Empty when it never showed: every caller checks.
      std::optional<spot> ok;
      static_cast<void>(shows([&](image const& img) {
         ok = dialog_up(img) ? find_pixels(img, blue_body, 0, 0, img.width(), img.height())
                             : std::nullopt;
         return ok.has_value();
      }));
      return ok;
   }

   // The licence box's part of the main window (below the dialog's labels).
   std::vector<int> licence_pixels(std::string const& name)
   {
      image img(shot(name));
      std::vector<int> out;
      for (int y = 160; y < 390; y += 2)
         for (int x = 30; x < 620; x += 2) {
            auto p = img.at(x, y);
            out.push_back(p.r + p.g + p.b);
         }
      return out;
   }

   // The dialog's panel spans this many columns of the middle row.
   int panel_width()
   {
      image img(shot("panel"));
      int n = 0;
      for (int x = 0; x < img.width(); ++x)
         if (!img.at(x, 250).near({23, 23, 24}, 3))
            ++n;
      return n;
   }
};

TEST_F(AboutBox, opens_sends_nothing_scrolls_to_its_end_and_reopens_at_the_top)
{
   auto from = start_with_page();
   auto ok = open_about();
   ASSERT_TRUE(ok);
   EXPECT_GE(panel_width(), 600);
   auto top = licence_pixels("top");

   // The pointer over the text: End scrolls to its end, typing changes nothing.
   click_main({330, 300});
   screen_->key("End");
   std::vector<int> end;
   EXPECT_TRUE(eventually([&] {
      end = licence_pixels("end");
      return end != top;
   }));
   auto const ok_body = [&](image const& img) { return img.at(ok->x - 25, ok->y); };
   auto const at_rest = ok_body(shot("at-rest"));
   screen_->type("abc");
   screen_->key("BackSpace");
   // The program takes X events in order: once "OK" lights up under the
   // pointer moved there after the keys, the keys have been handled.
   screen_->move(window_, ok->x, ok->y);
   ASSERT_TRUE(shows([&](image const& img) { return ok_body(img).b > at_rest.b + 20; }))
      << "\"OK\" did not light up under the pointer";
   EXPECT_EQ(licence_pixels("typed"), end);

   // "OK" closes it; opened again it starts at the top.
   click_main(*ok);
   EXPECT_TRUE(eventually([&] { return !dialog_up(image(shot("closed"))); }));
   ASSERT_TRUE(open_about());
   EXPECT_EQ(licence_pixels("again"), top);
   EXPECT_TRUE(nothing_sent_since(from));
}

}  // namespace
