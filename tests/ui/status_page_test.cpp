// The connection loop's status pages: asked for every half second while the
// program waits, a page that is already on screen is neither rebuilt, laid
// out nor redrawn; whatever replaced it or covers it (a control page, a
// dialog) makes the next request show it again.
#include "elements/box.hpp"
#include "elements/dialog.hpp"
#include "elements/label.hpp"
#include "elements/view.hpp"
#include "ui/main_window.hpp"
#include "ui/ui_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace ui;

namespace {

namespace el = cycfi::elements;

constexpr char const waiting[] = "Please connect your Dongle.";

struct status_fixture {
   el::view_ptr view = std::make_shared<el::view>(main_window::size);

   // Posts the page as the loop does and runs the view's loop once.
   void post(std::string const& text)
   {
      post_status_page(view, text);
      view->poll();
   }
   el::element_ptr top() const
   {
      auto const& layers = view->content_layers();
      return layers.empty() ? nullptr : layers.front();
   }
};

TEST(status_page, the_same_page_again_is_not_rebuilt_laid_out_or_redrawn)
{
   status_fixture f;
   f.post(waiting);
   auto shown = f.top();
   ASSERT_NE(shown, nullptr);
   auto redraws = f.view->redraw_count();
   for (int pass = 0; pass < 5; ++pass)
      f.post(waiting);
   EXPECT_EQ(f.top(), shown);
   EXPECT_EQ(f.view->redraw_count(), redraws);
}

TEST(status_page, another_text_shows_a_new_page)
{
   status_fixture f;
   f.post(waiting);
   auto first = f.top();
   auto redraws = f.view->redraw_count();
   f.post("Your dongle is updating. Do not disconnect it.");
   EXPECT_NE(f.top(), first);
   EXPECT_GT(f.view->redraw_count(), redraws);
   // And back: the screen changes again.
   auto second = f.top();
   f.post(waiting);
   EXPECT_NE(f.top(), second);
}

TEST(status_page, after_anything_replaced_or_covered_it_the_same_text_shows_it_again)
{
   struct {
      char const* what;
      std::function<void(el::view&)> change;
   } const cases[] = {
      {"a control page",
       [](el::view& v) { replace_content_on_ui(v, el::share(el::label("control page"))); }},
      {"a dialog over it",
       [](el::view& v) {
          v.add(el::dialog1(v, el::share(el::label("Error connecting to the server!")), [] {}));
       }},
      {"a content of its own (an update failure)",
       [](el::view& v) { v.content(background_layer()); }},
   };
   for (auto const& c : cases) {
      status_fixture f;
      f.post(waiting);
      auto status = f.top();
      c.change(*f.view);
      f.view->poll();
      ASSERT_TRUE(f.top() != status || f.view->popup_count() > 0) << c.what;
      auto redraws = f.view->redraw_count();
      f.post(waiting);
      EXPECT_EQ(f.top(), status) << c.what;
      EXPECT_EQ(f.view->popup_count(), 0u) << c.what;
      EXPECT_GT(f.view->redraw_count(), redraws) << c.what;
      // Shown again, it stays as it is.
      redraws = f.view->redraw_count();
      f.post(waiting);
      EXPECT_EQ(f.view->redraw_count(), redraws) << c.what;
   }
}

}  // namespace
