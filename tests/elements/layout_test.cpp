// Layout arithmetic: tiles share space by minimum, maximum and stretch;
// margins add to limits and inset bounds; alignment places a subject.
#include "harness.hpp"

#include <gtest/gtest.h>

using namespace cycfi::elements;

namespace {

// An element with given limits that records where it was laid out.
class block : public element {
public:
   block(extent min, extent max) : min_(min), max_(max) {}
   view_limits limits(basic_context const&) const override { return {min_, max_}; }
   void layout(context const& ctx) override { bounds = ctx.bounds; }
   rect bounds{};

private:
   extent min_, max_;
};

std::shared_ptr<block> blk(float minw, float minh, float maxw = full_extent,
                           float maxh = full_extent)
{
   return std::make_shared<block>(extent{minw, minh}, extent{maxw, maxh});
}

void expect_rect(rect r, rect want)
{
   EXPECT_FLOAT_EQ(r.left, want.left);
   EXPECT_FLOAT_EQ(r.top, want.top);
   EXPECT_FLOAT_EQ(r.right, want.right);
   EXPECT_FLOAT_EQ(r.bottom, want.bottom);
}

}  // namespace

TEST(layout, htile_shares_extra_space_within_maximums)
{
   struct row {
      float width;  // the view's width
      float a_min, a_max, b_min, b_max;
      float a_width, b_width;
   };
   // Extra space goes equally to both until one reaches its maximum; the
   // rest goes to the other; below the sum of minimums both keep theirs.
   row const rows[] = {
      {300, 100, full_extent, 50, full_extent, 175, 125},
      {300, 100, 120, 50, full_extent, 120, 180},
      {300, 100, 110, 50, 60, 110, 60},
      {100, 100, full_extent, 50, full_extent, 100, 50},
   };
   for (auto const& r : rows) {
      auto a = blk(r.a_min, 10, r.a_max), b = blk(r.b_min, 10, r.b_max);
      view v({r.width, 40});
      v.content(htile(a, b));
      v.layout();
      SCOPED_TRACE(r.width);
      EXPECT_FLOAT_EQ(a->bounds.width(), r.a_width);
      EXPECT_FLOAT_EQ(b->bounds.width(), r.b_width);
      EXPECT_FLOAT_EQ(b->bounds.left, a->bounds.right);  // side by side, no gap
   }
}

TEST(layout, vtile_limits_and_positions)
{
   auto a = blk(50, 20, 200, 20), b = blk(80, 30, full_extent, 60), c = blk(10, 10, 100, 10);
   auto tile = vtile(a, b, c);
   view v({300, 200});
   canvas cnv(nullptr);
   basic_context bctx(v, cnv);
   auto l = tile.limits(bctx);
   EXPECT_FLOAT_EQ(l.min.y, 60);           // 20 + 30 + 10
   EXPECT_FLOAT_EQ(l.max.y, 90);           // 20 + 60 + 10
   EXPECT_FLOAT_EQ(l.min.x, 80);           // the widest minimum
   EXPECT_FLOAT_EQ(l.max.x, full_extent);  // the widest maximum: b may grow

   v.content(share(std::move(tile)));
   v.layout();
   expect_rect(a->bounds, {0, 0, 200, 20});
   expect_rect(b->bounds, {0, 20, 300, 80});  // only b can grow: 30 -> 60
   expect_rect(c->bounds, {0, 80, 100, 90});
}

TEST(layout, margins_add_to_limits_and_inset_bounds)
{
   auto a = blk(10, 10), b = blk(10, 10), c = blk(10, 10), d = blk(10, 10);
   view v({200, 400});
   v.content(vtile(margin(rect{1, 2, 3, 4}, a), margin_top(5, b), hmargin(20, vsize(30, c)),
                   margin_left(7, margin_bottom(3, d))));
   v.layout();
   expect_rect(a->bounds, {1, 2, 197, a->bounds.bottom});
   EXPECT_FLOAT_EQ(b->bounds.left, 0);
   EXPECT_FLOAT_EQ(b->bounds.top - (a->bounds.bottom + 4), 5);
   EXPECT_FLOAT_EQ(c->bounds.left, 20);
   EXPECT_FLOAT_EQ(c->bounds.right, 180);
   EXPECT_FLOAT_EQ(c->bounds.height(), 30);
   EXPECT_FLOAT_EQ(d->bounds.left, 7);

   canvas cnv(nullptr);
   basic_context bctx(v, cnv);
   auto l = margin(rect{1, 2, 3, 4}, blk(10, 20, 30, 40)).limits(bctx);
   EXPECT_FLOAT_EQ(l.min.x, 14);
   EXPECT_FLOAT_EQ(l.min.y, 26);
   EXPECT_FLOAT_EQ(l.max.x, 34);
   EXPECT_FLOAT_EQ(l.max.y, 46);
}

TEST(layout, alignment_places_a_fixed_subject)
{
   struct row {
      float align;
      float left;
   };
   row const rows[] = {{0, 0}, {0.5f, 45}, {1, 90}};
   for (auto const& r : rows) {
      auto a = blk(10, 10, 10, 10);
      view v({100, 50});
      v.content(valign(0.5f, halign(r.align, a)));
      v.layout();
      SCOPED_TRACE(r.align);
      expect_rect(a->bounds, {r.left, 20, r.left + 10, 30});
   }
   // A subject that may grow fills the space, as rows of lists do.
   auto wide = blk(10, 10);
   view v({100, 50});
   v.content(halign(0, vsize(25, wide)));
   v.layout();
   expect_rect(wide->bounds, {0, 0, 100, 25});
}

TEST(layout, fixed_and_minimum_sizes)
{
   auto a = blk(10, 10), b = blk(10, 10, 50, 50);
   view v({400, 300});
   v.content(vtile(fixed_size({300, 120}, a), hmin_size(200, b)));
   v.layout();
   expect_rect(a->bounds, {0, 0, 300, 120});
   EXPECT_FLOAT_EQ(b->bounds.width(), 200);  // the minimum beats the subject's maximum
}

TEST(layout, layers_share_bounds_and_content_replaces_popups)
{
   auto a = blk(10, 10), b = blk(10, 10);
   view v({120, 80});
   v.content(a, b);
   auto popup = blk(1, 1);
   v.add(popup);
   v.layout();
   expect_rect(a->bounds, {0, 0, 120, 80});
   expect_rect(b->bounds, {0, 0, 120, 80});
   EXPECT_TRUE(v.is_shown(popup));
   v.content(a);
   EXPECT_FALSE(v.is_shown(popup));
   EXPECT_EQ(v.popup_count(), 0u);
}

TEST(layout, limits_hook_gets_the_contents_limits)
{
   view v({100, 100});
   v.content(margin(10, blk(30, 40, 300, 400)));
   v.layout();
   EXPECT_FLOAT_EQ(v.limits().min.x, 50);
   EXPECT_FLOAT_EQ(v.limits().min.y, 60);
   EXPECT_FLOAT_EQ(v.limits().max.x, 320);
   EXPECT_FLOAT_EQ(v.limits().max.y, 420);
}

// One rule for every composite: a child that cannot grow never stops the
// composite from growing when another child can. Across a tile the largest
// maximum counts (the smaller child sits at the side); along it the
// maximums add up; wrappers pass their subject's limits on, plus margins.
TEST(layout, a_fixed_child_never_caps_a_composite_that_can_grow)
{
   view v({300, 200});
   canvas cnv(nullptr);
   basic_context bctx(v, cnv);
   auto fixed = [] { return blk(250, 30, 250, 30); };
   auto grows = [] { return blk(40, 40); };
   struct row {
      char const* what;
      element_ptr composite;
      view_limits want;
   };
   row const rows[] = {
      {"vtile: a fixed row above one that grows",
       share(vtile(fixed(), grows())),
       {{250, 70}, {full_extent, full_extent}}},
      {"vtile: widths 50-200 and 80-300",
       share(vtile(blk(50, 10, 200, 10), blk(80, 10, 300, 10))),
       {{80, 20}, {300, 20}}},
      {"htile: a fixed column beside one that grows",
       share(htile(fixed(), grows())),
       {{290, 40}, {full_extent, full_extent}}},
      {"htile: heights 10-20 and 15-60",
       share(htile(blk(10, 10, 10, 20), blk(10, 15, 10, 60))),
       {{20, 15}, {20, 60}}},
      {"htile of fixed columns only", share(htile(fixed(), fixed())), {{500, 30}, {500, 30}}},
      {"a fixed button's row under a scroller",
       share(vtile(vscroller(grows()), margin(rect{20, 0, 20, 15}, htile(fixed())))),
       {{290, 77}, {full_extent, full_extent}}},
      {"margins around a tile that grows",
       share(margin(10, vtile(fixed(), grows()))),
       {{270, 90}, {full_extent, full_extent}}},
      {"a tile of tiles",
       share(htile(vtile(fixed(), fixed()), vtile(fixed(), grows()))),
       {{500, 70}, {full_extent, full_extent}}},
      {"alignment lets a fixed subject's place grow",
       share(halign(0.5f, fixed())),
       {{250, 30}, {full_extent, 30}}},
      {"right-aligned buttons under a fixed text: the text's width",
       share(vtile(fixed(), margin_top(20, halign(1, blk(100, 20, 100, 20))))),
       {{250, 70}, {250, 70}}},
      {"a top-aligned icon beside a fixed text: the text's height",
       share(htile(valign(0, blk(20, 20, 20, 20)), fixed())),
       {{270, 30}, {270, 30}}},
      {"aligned rows beside a table that grows",
       share(vtile(halign(0.5f, fixed()), grows())),
       {{250, 70}, {full_extent, full_extent}}},
      {"a minimum width keeps the subject's maximum",
       share(hmin_size(300, vtile(fixed(), grows()))),
       {{300, 70}, {full_extent, full_extent}}},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.what);
      auto l = r.composite->limits(bctx);
      EXPECT_FLOAT_EQ(l.min.x, r.want.min.x);
      EXPECT_FLOAT_EQ(l.min.y, r.want.min.y);
      EXPECT_FLOAT_EQ(l.max.x, r.want.max.x);
      EXPECT_FLOAT_EQ(l.max.y, r.want.max.y);
   }
}

// A window with a table over a row holding one fixed button: its limits
// hook may widen it, and the button keeps its own size at the row's left
// while the table takes the new width.
TEST(layout, a_fixed_button_row_keeps_its_size_in_a_wider_window)
{
   auto table = blk(40, 40), button = blk(250, 30, 250, 30);
   view v({660, 500});
   v.content(vtile(vscroller(table), margin(rect{20, 0, 20, 15}, htile(button))), box_element());
   v.layout();
   EXPECT_FLOAT_EQ(v.limits().min.x, 290);
   EXPECT_FLOAT_EQ(v.limits().max.x, full_extent);
   EXPECT_FLOAT_EQ(v.limits().max.y, full_extent);
   expect_rect(button->bounds, {20, 455, 270, 485});
   EXPECT_FLOAT_EQ(table->bounds.width(), 660);

   v.size({1000, 500});
   v.layout();
   expect_rect(button->bounds, {20, 455, 270, 485});
   EXPECT_FLOAT_EQ(table->bounds.width(), 1000);
}

// In a row, a column lower than the others sits in the middle at its own
// height, so the row may be as high as its highest column.
TEST(layout, a_lower_column_sits_in_the_middle_of_a_higher_row)
{
   auto low = blk(20, 10, 20, 10), high = blk(20, 10, 20, 60);
   view v({40, 60});
   v.content(htile(low, high));
   v.layout();
   expect_rect(low->bounds, {0, 25, 20, 35});
   expect_rect(high->bounds, {20, 0, 40, 60});
}
