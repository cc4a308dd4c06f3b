// Lists compose only the rows in view; selection lists select rows with the
// left button and report the changed range.
#include "harness.hpp"

#include <gtest/gtest.h>

using namespace cycfi::elements;

namespace {

// A list row that can be selected, like the program's own rows.
class row_item : public element, public selectable {
public:
   explicit row_item(std::string text) : text_(std::move(text)) {}
   // The height is fixed at 25, on which the row counts, content heights and click points in these
   // tests depend.
   view_limits limits(basic_context const&) const override
   {
      return {{100, 25}, {full_extent, 25}};
   }
   bool is_selected() const override { return selected_; }
   void select(bool state) override { selected_ = state; }

private:
   std::string text_;
   // The flag lives in the row object, so a newly composed row starts unselected.
   bool selected_ = false;
};

// Makes a composer for n rows that counts each composition in calls. The counter is held by
// reference, so it must outlive the list; the tests declare it first.
std::shared_ptr<basic_cell_composer> counting_composer(std::size_t n, std::size_t& calls)
{
   return make_cell_composer(n, [&calls](std::size_t i) -> element_ptr {
      ++calls;
      // The row sits inside three wrappers, so a selection list has to reach the selectable
      // element through them. The margins are only at the sides, which keeps the row 25 high.
      return share(
         margin({20, 0, 20, 0}, halign(0, vsize(25, row_item("row " + std::to_string(i))))));
   });
}

}  // namespace

TEST(list, a_long_list_composes_only_the_visible_rows)
{
   std::size_t calls = 0;
   auto lst = std::make_shared<list>(counting_composer(100000, calls), true);
   // The scroller's type is spelled out so that the test can ask it for its content size.
   auto sc =
      std::make_shared<scroller_element<indirect<shared_element<list>>>>(hold(lst), no_hscroll);
   view v({400, 300});
   v.content(hold(sc));
   elements_test::draw(v);
   // 300 / 25 = 12 rows in view, plus row 0 measured once for the height.
   EXPECT_LE(lst->composed_count(), 13u);
   EXPECT_LE(calls, 14u);
   // 100000 rows of 25 pixels: the full height is known although only a few rows exist.
   EXPECT_FLOAT_EQ(sc->content_size().y, 2500000);

   // Scrolling to the end composes the rows there, not the ones between.
   elements_test::key(v, key_code::end);  // no focus yet: nothing happens
   // The click gives the list the focus, so that the second End key scrolls.
   elements_test::click(v, {200, 100});
   elements_test::key(v, key_code::end);
   elements_test::draw(v);
   // Room for the 13 rows from the first draw and 14 more at the end; composing the rows between
   // would far exceed it.
   EXPECT_LE(lst->composed_count(), 27u);
   EXPECT_NE(lst->built_row(99999), nullptr);
   EXPECT_EQ(lst->built_row(50000), nullptr);
}

TEST(list, drawing_does_not_grow_with_the_row_count)
{
   // What a draw costs is what it composes: a million rows compose exactly
   // what a hundred do, draw after draw. (The times are in bench/.)
   auto composed_by_draws = [](std::size_t n) {
      std::size_t calls = 0;
      auto lst = std::make_shared<list>(counting_composer(n, calls), false);
      view v({400, 300});
      v.content(vscroller(hold(lst)));
      // Repeated draws would add to the count if a draw's work depended on the number of rows.
      for (int i = 0; i < 20; ++i)
         elements_test::draw(v);
      // Returns copies, since the list and its counter end with this call.
      return std::pair(calls, lst->built_indices());
   };
   auto [small_calls, small_rows] = composed_by_draws(100);
   auto [large_calls, large_rows] = composed_by_draws(1000000);
   EXPECT_EQ(large_calls, small_calls);
   EXPECT_EQ(large_rows, small_rows);
}

TEST(list, resize_drops_built_rows)
{
   std::size_t calls = 0;
   auto lst = std::make_shared<list>(counting_composer(3, calls), true);
   view v({300, 200});
   v.content(hold(lst));
   elements_test::draw(v);
   ASSERT_NE(lst->built_row(2), nullptr);
   lst->resize(5);
   // Row 2 is still a valid index after growing from 3 to 5, yet its element is gone until the
   // next draw composes it again.
   EXPECT_EQ(lst->built_row(2), nullptr);
   EXPECT_EQ(lst->size(), 5u);
   elements_test::draw(v);
   EXPECT_NE(lst->built_row(4), nullptr);
}

TEST(list, an_empty_list_lays_out_and_draws)
{
   std::size_t calls = 0;
   auto lst = std::make_shared<list>(counting_composer(0, calls), true);
   view v({300, 200});
   v.content(vscroller(margin(20, hold(lst))));
   elements_test::draw(v);
   elements_test::click(v, {50, 50});
   // Not even row 0 may be composed to measure a height, as there is none.
   EXPECT_EQ(calls, 0u);
}

namespace {

// Ten rows, 250 pixels in a 300-pixel view, so every row can be clicked without scrolling. The
// member order matters: the composer refers to calls and sel links to the list in lst, so both
// must be created earlier and destroyed later.
struct selection_fixture {
   std::size_t calls = 0;
   std::shared_ptr<list> lst = std::make_shared<list>(counting_composer(10, calls), true);
   using sel_type = selection_list_element<indirect<reference<list>>>;
   std::shared_ptr<sel_type> sel = share(selection_list(link(*lst)));
   std::vector<std::pair<std::size_t, std::size_t>> reports;
   view v{{300, 300}};

   selection_fixture()
   {
      // Captures this, so a fixture must stay where it was built.
      sel->on_select = [this](std::size_t a, std::size_t b) { reports.emplace_back(a, b); };
      v.content(vscroller(hold(sel)));
      elements_test::draw(v);
   }
   // A point near the middle of row i: row 2 covers y from 50 to 75 and gives 62.
   point row(std::size_t i) const { return {100, 25.0f * i + 12}; }
};

}  // namespace

TEST(selection_list, a_click_selects_one_row_and_reports_the_change)
{
   selection_fixture f;
   elements_test::click(f.v, f.row(2));
   EXPECT_EQ(f.sel->get_selection(), (std::vector<std::size_t>{2}));
   ASSERT_EQ(f.reports.size(), 1u);
   EXPECT_EQ(f.reports[0], std::make_pair(std::size_t(2), std::size_t(2)));

   elements_test::click(f.v, f.row(5));
   EXPECT_EQ(f.sel->get_selection(), (std::vector<std::size_t>{5}));
   // The range spans the row that lost the selection and the one that gained it, here 2 and 5.
   EXPECT_EQ(f.reports.back(), std::make_pair(std::size_t(2), std::size_t(5)));

   // Shift extends from the row clicked last, 5, to 7.
   elements_test::click(f.v, f.row(7), mouse_button::left, mod_shift);
   EXPECT_EQ(f.sel->get_selection(), (std::vector<std::size_t>{5, 6, 7}));
   // With control, the click toggles row 6 alone and leaves its neighbours selected.
   elements_test::click(f.v, f.row(6), mouse_button::left, mod_control | mod_action);
   EXPECT_EQ(f.sel->get_selection(), (std::vector<std::size_t>{5, 7}));
}

TEST(selection_list, the_wheel_selects_nothing)
{
   selection_fixture f;
   // The wheel arrives as right-button clicks, so these must neither select nor report.
   elements_test::click(f.v, f.row(3), mouse_button::right);
   EXPECT_TRUE(f.sel->get_selection().empty());
   EXPECT_TRUE(f.reports.empty());
}

TEST(selection_list, clearing_in_on_select_reports_again_and_leaves_nothing)
{
   // The program's placeholder guard: while nothing real is listed, any
   // selection is cleared at once.
   selection_fixture f;
   int guard_calls = 0;
   // Clearing inside the callback calls it again before the first call returns. The second call
   // finds the selection empty and does not clear again, which ends the nesting after two calls.
   f.sel->on_select = [&](std::size_t, std::size_t) {
      ++guard_calls;
      if (!f.sel->get_selection().empty())
         f.sel->clear_selection();
   };
   elements_test::click(f.v, f.row(0));
   EXPECT_EQ(guard_calls, 2);
   EXPECT_TRUE(f.sel->get_selection().empty());
}

TEST(selection_list, a_resized_list_has_no_selected_rows)
{
   selection_fixture f;
   elements_test::click(f.v, f.row(1));
   // Row 1 still exists among the four, but its selection must not survive the resize.
   f.lst->resize(4);
   elements_test::draw(f.v);
   EXPECT_TRUE(f.sel->get_selection().empty());
}
