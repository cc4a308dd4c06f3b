// The selector's list row, drawn on an image surface.
#include "ui/inverter_choice.hpp"

#include "elements/canvas.hpp"
#include "elements/context.hpp"
#include "elements/view.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

using namespace ui;

namespace {

namespace el = cycfi::elements;

el::rect const row_bounds = {20, 100, 300, 125};

// The row drawn alone on a transparent 320 x 140 surface.
class drawn_row {
public:
   explicit drawn_row(selectable_listitem& row)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 140))
   {
      el::view view(el::extent{320, 140});
      cairo_t* cr = cairo_create(surface_);
      el::canvas cnv(cr);
      el::context ctx(view, cnv, &row, row_bounds);
      row.draw(ctx);
      cairo_destroy(cr);
      cairo_surface_flush(surface_);
   }
   ~drawn_row() { cairo_surface_destroy(surface_); }

   std::uint32_t at(int x, int y) const
   {
      auto* data = cairo_image_surface_get_data(surface_);
      return *reinterpret_cast<std::uint32_t const*>(
         data + y * cairo_image_surface_get_stride(surface_) + x * 4);
   }
   int alpha(int x, int y) const { return int(at(x, y) >> 24); }

   // The extent of the pixels that are drawn at all, inside rows [top, bottom).
   el::rect ink(int top, int bottom) const
   {
      el::rect r{1e9f, 1e9f, -1, -1};
      for (int y = top; y < bottom; ++y)
         for (int x = 0; x < 320; ++x)
            if (alpha(x, y) > 0) {
               r.left = std::min(r.left, float(x));
               r.right = std::max(r.right, float(x));
               r.top = std::min(r.top, float(y));
               r.bottom = std::max(r.bottom, float(y));
            }
      return r;
   }

private:
   cairo_surface_t* surface_;
};

TEST(SelectableListitem, StartsUnselectedAndKeepsWhatItIsTold)
{
   selectable_listitem row("116012345678 Roof");
   EXPECT_FALSE(row.is_selected());
   row.select(true);
   EXPECT_TRUE(row.is_selected());
   row.select(false);
   EXPECT_FALSE(row.is_selected());
}

TEST(SelectableListitem, TheHighlightCoversExactlyTheRowsBounds)
{
   selectable_listitem row("");
   row.select(true);
   drawn_row img(row);
   auto covered = img.ink(0, 140);
   EXPECT_EQ(covered.left, 20);
   EXPECT_EQ(covered.top, 100);
   EXPECT_EQ(covered.right, 299);
   EXPECT_EQ(covered.bottom, 124);
   // The theme's indicator blue at 0.6 alpha, premultiplied.
   auto p = img.at(25, 112);
   EXPECT_NEAR(int(p >> 24), 153, 1);
   EXPECT_NEAR(int(p & 0xFF), 153, 1);       // blue 1.0 x 0.6
   EXPECT_NEAR(int(p >> 8 & 0xFF), 76, 1);   // green 0.498 x 0.6
   EXPECT_EQ(int(p >> 16 & 0xFF), 0);
}

TEST(SelectableListitem, TextStartsTenPixelsInAndIsCentredVertically)
{
   selectable_listitem row("Searching...");
   drawn_row img(row);
   auto text = img.ink(0, 140);
   ASSERT_GT(text.right, text.left) << "no text drawn";
   EXPECT_GE(text.left, 30);
   EXPECT_LE(text.left, 32);  // the first glyph's own side bearing
   // Unselected: nothing behind the text, nothing outside the row's height.
   EXPECT_EQ(img.alpha(22, 102), 0);
   EXPECT_GE(text.top, 100);
   EXPECT_LE(text.bottom, 124);
   EXPECT_NEAR((text.top + text.bottom) / 2, 112.5, 3);
}

TEST(SelectableListitem, AWideTextIsNeitherClippedNorShortened)
{
   selectable_listitem row(std::string(60, 'W'));
   drawn_row img(row);
   EXPECT_GT(img.ink(100, 125).right, 300) << "the text stops at the row's edge";
}

}  // namespace
