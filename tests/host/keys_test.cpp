// Real key input from xdotool, sent to the test's own window by id, through
// the event loop. Registered twice: as is, and with XMODIFIERS naming an
// input method that is not running, where XOpenIM fails and keys must still
// arrive with their text.
#include <gtest/gtest.h>

#include "host/host_state.hpp"
#include "x_test_support.hpp"

#include <cstdlib>
#include <cstring>

namespace {

using namespace host_test;

struct key_window {
   app the_app{"keys"};
   window win;
   recording_view view{win};

   // Keys go to the window by id, so it may sit anywhere, covered or not.
   explicit key_window(float top) : win("keys", 15, {300, top, 200, 80}) {}

   // Sends the keys and returns the calls they made. xdotool ends after a
   // round trip, so the server has sent its events by then: once the loop
   // has caught up, every call has arrived and none is still to come.
   std::string type(std::vector<std::string> keys)
   {
      std::vector<std::string> args{"key", "--window", std::to_string(x_window_of(win))};
      args.insert(args.end(), keys.begin(), keys.end());
      EXPECT_EQ(xdotool(args), 0);
      EXPECT_TRUE(wait_loop_caught_up(view))
         << "the loop is stuck; so far: " << describe(view.events());
      std::string result = describe(view.events());
      view.clear();
      return result;
   }

   void run(std::function<void()> scenario)
   {
      run_loop_with(the_app, [&] {
         ASSERT_TRUE(wait_mapped(x_window_of(win)));
         scenario();
      });
   }
};

TEST(keys, input_context_follows_the_input_method_setting)
{
   key_window w(40);
   char const* modifiers = std::getenv("XMODIFIERS");
   bool missing_method = modifiers && std::strcmp(modifiers, "@im=ibus") == 0;
   // Under a bare Xvfb Xlib's own input method opens; a named one that is
   // not running does not, and the view goes without a context.
   EXPECT_EQ(w.view.host()->input_context == nullptr, missing_method);
}

TEST(keys, keys_from_the_table_arrive_with_their_text)
{
   key_window w(160);
   w.run([&] {
      struct key_case {
         char const* key;
         char const* expected;
      } const cases[] = {
         {"a", "text 97 0 0; key 65 1 0; key 65 0 0; "},
         {"z", "text 122 0 0; key 90 1 0; key 90 0 0; "},
         {"0", "text 48 0 0; key 48 1 0; key 48 0 0; "},
         {"9", "text 57 0 0; key 57 1 0; key 57 0 0; "},
         {"space", "text 32 0 0; key 32 1 0; key 32 0 0; "},
         {"minus", "text 45 0 0; key 45 1 0; key 45 0 0; "},
         {"period", "text 46 0 0; key 46 1 0; key 46 0 0; "},
         {"Return", "key 257 1 0; key 257 0 0; "},
         {"Escape", "key 256 1 0; key 256 0 0; "},
         {"Tab", "key 258 1 0; key 258 0 0; "},
         {"BackSpace", "key 259 1 0; key 259 0 0; "},
         {"Delete", "key 261 1 0; key 261 0 0; "},
         {"Home", "key 268 1 0; key 268 0 0; "},
         {"Left", "key 263 1 0; key 263 0 0; "},
         {"F1", "key 290 1 0; key 290 0 0; "},
         {"F12", "key 301 1 0; key 301 0 0; "},
      };
      for (auto const& c : cases)
         EXPECT_EQ(w.type({c.key}), c.expected) << c.key;
   });
}

TEST(keys, shift_and_control_combinations)
{
   key_window w(280);
   w.run([&] {
      // Shift itself is a key (340); Shift+a gives the text "A" and code 65
      // with modifier 1.
      EXPECT_EQ(w.type({"shift+a"}),
                "key 340 1 1; text 65 0 1; key 65 1 1; key 340 0 1; key 65 0 0; ");
      // Control+c: code 67 with modifiers 18, and its character 3 is no text.
      EXPECT_EQ(w.type({"ctrl+c"}), "key 341 1 18; key 67 1 18; key 341 0 18; key 67 0 0; ");
      // Shift+1 presses as the unknown code; its release maps to "1", which
      // was never down, so it is not reported.
      EXPECT_EQ(w.type({"shift+1"}), "key 340 1 1; text 33 0 1; key -1 1 1; key 340 0 1; ");
   });
}

TEST(keys, characters_beyond_ascii_arrive_whatever_the_locale)
{
   // This process never sets its locale: it runs in "C", where a lookup
   // through the locale's character set would lose these characters.
   add_keys({0xE4 /* adiaeresis */, 0xB0 /* degree */, 0xDF /* ssharp */, 0x100263A /* U263A */});
   key_window w(520);
   w.run([&] {
      struct key_case {
         char const* key;
         char const* expected;
      } const cases[] = {
         {"adiaeresis", "text 228 0 0; key -1 1 0; key -1 0 0; "},
         {"degree", "text 176 0 0; key -1 1 0; key -1 0 0; "},
         {"ssharp", "text 223 0 0; key -1 1 0; key -1 0 0; "},
         {"U263A", "text 9786 0 0; key -1 1 0; key -1 0 0; "},
      };
      for (auto const& c : cases)
         EXPECT_EQ(w.type({c.key}), c.expected) << c.key;
   });
}

TEST(keys, a_second_press_without_release_is_a_repeat)
{
   key_window w(400);
   w.run([&] {
      std::string id = std::to_string(x_window_of(w.win));
      ASSERT_EQ(xdotool({"keydown", "--window", id, "x", "keydown", "--window", id, "x", "keyup",
                         "--window", id, "x", "keyup", "--window", id, "x"}),
                0);
      ASSERT_TRUE(wait_loop_caught_up(w.view)) << "so far: " << describe(w.view.events());
      EXPECT_EQ(describe(w.view.events("key")), "key 88 1 0; key 88 2 0; key 88 0 0; ");
      EXPECT_EQ(w.view.events("text").size(), 2u);
   });
}

}  // namespace
