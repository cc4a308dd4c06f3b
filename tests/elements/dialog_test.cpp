// Dialogs and popups: a dialog blocks the content under it, its button runs
// the action and then closes it; popups opened from any thread appear from
// the view's own loop about 10 ms later.
#include "harness.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace cycfi::elements;
using namespace std::chrono_literals;

namespace {

// A view whose content is a single counting button, the one a dialog is expected to cover. It is
// drawn once on construction so that under->drawn is known before any dialog is added.
struct fixture {
   view v{{660, 500}};
   std::shared_ptr<elements_test::probe<basic_button>> under =
      std::make_shared<elements_test::probe<basic_button>>("Under", 1.0f, rgba(0, 0, 1, 0.4f));
   int under_clicks = 0;

   fixture()
   {
      under->on_click = [this](bool) { ++under_clicks; };
      v.content(align_center_middle(under), box_element());
      elements_test::draw(v);
   }
};

// Builds a dialog's usual content: an icon at the top left and, 20 to its right, the text in a box
// of the theme's message size.
element_ptr message(std::string text)
{
   return share(htile(align_top(icon(icons::info, 2.5f)),
                      margin_left(20, fixed_size(get_theme().message_textbox_size,
                                                 static_text_box(std::move(text))))));
}

// The dialog's buttons, found where they are drawn.
std::vector<basic_button*> buttons_of(element& e)
{
   std::vector<basic_button*> out;
   // A std::function, because the lambda has to call itself by name. The buttons come out in the
   // order of the walk, parents before children and composites by index; for dialog2 that gives
   // Cancel at 0 and OK at 1.
   std::function<void(element&)> walk = [&](element& x) {
      if (auto* b = dynamic_cast<basic_button*>(&x))
         out.push_back(b);
      // These checks are not exclusive: an element that is a button and also a proxy or composite
      // is recorded and then searched as well.
      if (auto* p = dynamic_cast<proxy_base*>(&x))
         walk(p->subject());
      if (auto* c = dynamic_cast<composite_base*>(&x))
         for (std::size_t i = 0; i < c->size(); ++i)
            walk(c->at(i));
   };
   walk(e);
   return out;
}

// Where a button of a shown dialog is: probed by drawing.
point button_center(view& v, element_ptr const& dlg, std::size_t which)
{
   // The dialog must already have been added to the view, since the drawing below is what lays it
   // out. The parameter which is an index into this list.
   auto bs = buttons_of(*dlg);
   std::vector<rect> where(bs.size());
   // Draw once with a canvas that records nothing; bounds come from the
   // composites holding the buttons.
   elements_test::draw(v);
   // Walks down as a drawing would, handing each element a context with its own bounds, and notes
   // the bounds on reaching one of the buttons.
   std::function<void(element&, context const&)> find = [&](element& x, context const& ctx) {
      for (std::size_t i = 0; i < bs.size(); ++i)
         if (&x == bs[i])
            where[i] = ctx.bounds;
      if (auto* p = dynamic_cast<proxy_base*>(&x)) {
         context sctx(ctx, &p->subject(), ctx.bounds);
         // The subject's context starts with the proxy's own bounds; this call lets the proxy
         // adjust them, for a margin or an alignment, before the walk goes on. Skipping it would
         // give positions without those offsets.
         p->prepare_subject(sctx);
         find(p->subject(), sctx);
      }
      if (auto* c = dynamic_cast<composite_base*>(&x))
         for (std::size_t i = 0; i < c->size(); ++i)
            find(c->at(i), context(ctx, &c->at(i), c->bounds_of(i)));
   };
   canvas cnv(nullptr);
   context root(v, cnv, dlg.get(), v.bounds());
   find(*dlg, root);
   // An index beyond the buttons found throws here instead of yielding a wrong point.
   return elements_test::center(where.at(which));
}

}  // namespace

TEST(dialog, blocks_the_content_under_it)
{
   fixture f;
   // Taken before the dialog is shown, so the second click below goes exactly where the covered
   // button was drawn.
   point p = elements_test::center(f.under->drawn);
   auto dlg = dialog1(f.v, message("Update failed!"), [] {});
   f.v.add(dlg);
   elements_test::draw(f.v);
   elements_test::click(f.v, {5, 5});
   elements_test::click(f.v, p);
   EXPECT_EQ(f.under_clicks, 0);
   // Clicks that miss the dialog's button do not dismiss it either.
   EXPECT_TRUE(f.v.is_shown(dlg));
}

TEST(dialog, a_button_runs_its_action_then_closes_the_dialog)
{
   fixture f;
   std::vector<std::string> events;
   // Declared ahead of its value because the OK action refers to it. The action captures the
   // variable by reference and reads it at the click, when it has long been assigned.
   element_ptr dlg;
   dlg = dialog2(
      f.v, message("Open the instructions now?"),
      [&] { events.push_back(f.v.is_shown(dlg) ? "ok while shown" : "ok after close"); },
      [&] { events.push_back("cancel"); }, "OK", "Cancel", rgba(0, 0, 1, 0.4f));
   f.v.add(dlg);
   auto bs = buttons_of(*dlg);
   ASSERT_EQ(bs.size(), 2u);
   EXPECT_EQ(bs[0]->get_text(), "Cancel");
   EXPECT_EQ(bs[1]->get_text(), "OK");

   elements_test::click(f.v, button_center(f.v, dlg, 1), mouse_button::right);  // the wheel
   EXPECT_TRUE(events.empty());
   elements_test::click(f.v, button_center(f.v, dlg, 1));
   // Comparing the whole list checks three things at once: the action ran once, it ran before the
   // close, and Cancel's action did not run.
   EXPECT_EQ(events, (std::vector<std::string>{"ok while shown"}));
   EXPECT_FALSE(f.v.is_shown(dlg));

   // The content works again.
   elements_test::draw(f.v);
   elements_test::click(f.v, elements_test::center(f.under->drawn));
   EXPECT_EQ(f.under_clicks, 1);
}

TEST(dialog, cancel_runs_its_own_action)
{
   fixture f;
   int ok = 0, cancel = 0;
   auto dlg = dialog2(
      f.v, message("Sure?"), [&] { ++ok; }, [&] { ++cancel; });
   f.v.add(dlg);
   elements_test::click(f.v, button_center(f.v, dlg, 0));
   EXPECT_EQ(ok, 0);
   EXPECT_EQ(cancel, 1);
   EXPECT_FALSE(f.v.is_shown(dlg));
}

TEST(dialog, an_action_that_replaces_the_content_is_safe)
{
   fixture f;
   // Replacing the content also removes the dialogs, so this one leaves the view while its own
   // button is still handling the click. The close that follows the action must cope with that.
   auto dlg = dialog1(f.v, message("Replace"), [&] { f.v.content(box_element()); });
   f.v.add(dlg);
   elements_test::click(f.v, button_center(f.v, dlg, 0));
   EXPECT_EQ(f.v.popup_count(), 0u);
   elements_test::draw(f.v);
}

TEST(dialog, an_input_inside_gets_the_focus)
{
   fixture f;
   auto [field, box] = input_box("");
   auto dlg = dialog2(
      f.v, share(vtile(label("Question"), hmin_size(200, field))), [] {}, [] {});
   f.v.add(dlg);
   elements_test::draw(f.v);
   // No click comes first: the text reaches the box only if showing the dialog gave it the focus.
   elements_test::type(f.v, U"12.5");
   EXPECT_EQ(box->get_text(), "12.5");
}

TEST(popup, appears_from_the_views_loop_after_its_delay)
{
   fixture f;
   auto box = message_box0("Please connect your Dongle.", icons::hand);
   auto start = std::chrono::steady_clock::now();
   std::thread worker([&] { open_popup(box, f.v); });
   // Once joined, open_popup has returned, yet the view's loop has not run. That makes the next
   // check independent of thread timing.
   worker.join();
   EXPECT_FALSE(f.v.is_shown(box));  // nothing before the loop runs
   ASSERT_TRUE(elements_test::poll_until(f.v, [&] { return f.v.is_shown(box); }));
   // The clock was started before the worker, so the delay is a firm lower bound; a slow machine
   // can only lengthen the time measured.
   EXPECT_GE(std::chrono::steady_clock::now() - start, popup_delay);

   // The plain message box is modal too.
   elements_test::draw(f.v);
   elements_test::click(f.v, elements_test::center(f.under->drawn));
   EXPECT_EQ(f.under_clicks, 0);
}

TEST(popup, content_replacement_removes_dialogs)
{
   fixture f;
   int ran = 0;
   auto dlg = dialog1(f.v, message("x"), [&] { ++ran; });
   f.v.add(dlg);
   f.v.content(box_element());
   EXPECT_FALSE(f.v.is_shown(dlg));
   // Being removed is not an answer: the dialog goes without running its button's action.
   EXPECT_EQ(ran, 0);
}

// A dialog whose list could stretch stays at its text's width in a wide
// view, centred, and the list takes that width.
TEST(dialog, keeps_to_its_texts_width_in_a_wide_view)
{
   view v({1200, 500});
   v.content(box_element());
   // Stands in for a list and sets no size of its own; it keeps the bounds it is given, so the
   // test can read them after the layout.
   struct recorder : element {
      void layout(context const& ctx) override { bounds = ctx.bounds; }
      rect bounds{};
   };
   auto list = std::make_shared<recorder>();
   auto content = share(vtile(margin_left(20, fixed_size({300, 120}, static_text_box("Choose"))),
                              vsize(100, vscroller(list))));
   v.add(dialog2(
      v, content, [] {}, [] {}, "OK", "Cancel", rgba(0, 0, 1, 0.4f)));
   v.layout();
   // The text's 300 plus its left margin of 20 make 320. Centred in 1200, that leaves 440 on each
   // side, so the list starts at 440.
   EXPECT_FLOAT_EQ(list->bounds.width(), 320);
   EXPECT_FLOAT_EQ(list->bounds.left, (1200 - 320) / 2.0f);
}
