#include <gtest/gtest.h>
#include "x_test_support.hpp"
#include <gtest/gtest.h>
#include <iostream>
using namespace host_test;

TEST(keys, experiment) {
   app the_app("t");
   window win("keys", 15, {900, 60, 200, 120});
   recording_view view(win);
   run_loop_with(the_app, [&] {
      wait_until([&] { return view.draws() > 0; });
      auto id = std::to_string(x_window_of(win));
      xdotool({"key", "--window", id, "a", "shift+a", "ctrl+c", "Return", "shift+1"});
      std::this_thread::sleep_for(300ms);
      std::cout << describe(view.events()) << "\n";
   });
}
