// Top-level windows: placement and size from the bounds, the title and close
// protocol, resizing, the view's event mask and size hints, and the start
// without a display.
#include <gtest/gtest.h>

#include "host/host_state.hpp"
#include "host/screen.hpp"
#include "x_test_support.hpp"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using namespace host_test;

// Signedness follows XGetGeometry: a position may be negative, a size may not, hence the unsigned
// literals in the comparisons.
struct geometry {
   int x, y;
   unsigned width, height;
};

// The read goes over a separate connection, so callers sync the host first. Border and depth are
// fetched only because the call demands somewhere to put them.
geometry geometry_of(Window w)
{
   x_connection x;
   Window root;
   int gx = 0, gy = 0;
   unsigned width = 0, height = 0, border = 0, depth = 0;
   XGetGeometry(x.get(), w, &root, &gx, &gy, &width, &height, &border, &depth);
   // Without a window manager the window is a child of the root, so its
   // position is where it was created.
   return {gx, gy, width, height};
}

TEST(window, bounds_give_position_and_size_truncated)
{
   // Each of the four values is cut on its own: left 20.9 and width 660.7 give 20 and 660. Cutting
   // the right edge, 681.6, and subtracting 20 would give 661 instead.
   struct bounds_case {
      rect bounds;
      geometry expected;
   } const cases[] = {
      {{20, 20, 660, 500}, {20, 20, 660, 500}},
      {{100, 50, 300, 200}, {100, 50, 300, 200}},  // right and bottom are the size
      {{20.9f, 20.9f, 660.7f, 500.2f}, {20, 20, 660, 500}},
   };
   for (auto const& c : cases) {
      window win("bounds", 15, c.bounds);
      sync_host();
      geometry g = geometry_of(x_window_of(win));
      EXPECT_EQ(g.x, c.expected.x);
      EXPECT_EQ(g.y, c.expected.y);
      EXPECT_EQ(g.width, c.expected.width);
      EXPECT_EQ(g.height, c.expected.height);
      // The window's own idea of its size must be the truncated one too, not the fractional bounds
      // it was given.
      extent size = win.size();
      EXPECT_EQ(size.x, static_cast<float>(c.expected.width));
      EXPECT_EQ(size.y, static_cast<float>(c.expected.height));
   }
}

TEST(window, resizing_keeps_the_position)
{
   window win("resize", 15, {20, 30, 660, 500});
   win.size({660, 1070});
   // Without this the geometry read below, on another connection, could overtake the resize and
   // still see a height of 500.
   sync_host();
   extent size = win.size();
   EXPECT_EQ(size.x, 660);
   EXPECT_EQ(size.y, 1070);
   geometry g = geometry_of(x_window_of(win));
   EXPECT_EQ(g.x, 20);
   EXPECT_EQ(g.y, 30);
   EXPECT_EQ(g.height, 1070u);
}

TEST(window, is_named_and_asks_for_close_requests)
{
   window win("Zovik-Watt-Lane", 15, {20, 20, 300, 200});
   sync_host();
   x_connection x;
   char* name = nullptr;
   ASSERT_TRUE(XFetchName(x.get(), x_window_of(win), &name));
   EXPECT_STREQ(name, "Zovik-Watt-Lane");
   XFree(name);

   Atom* protocols = nullptr;
   int count = 0;
   ASSERT_TRUE(XGetWMProtocols(x.get(), x_window_of(win), &protocols, &count));
   // Exactly one protocol is required, which also makes reading protocols[0] below valid.
   ASSERT_EQ(count, 1);
   // Atoms belong to the server, not to a connection, so one interned here equals the one the host
   // stored on the window.
   EXPECT_EQ(protocols[0], XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
   XFree(protocols);

   // The window selects keys, buttons and exposure until a view takes it.
   XWindowAttributes attributes;
   // your_event_mask is the mask of the client that asks, so this query has to use the host's
   // connection; the test's own would not show what the host selected.
   ASSERT_TRUE(XGetWindowAttributes(process_display(), x_window_of(win), &attributes));
   EXPECT_EQ(attributes.your_event_mask, 0x800D);
   // Constructing the view is what changes the mask. No sync is needed before the next query,
   // because requests on one connection are handled in order.
   recording_view view(win);
   ASSERT_TRUE(XGetWindowAttributes(process_display(), x_window_of(win), &attributes));
   EXPECT_EQ(attributes.your_event_mask, 0x22807F);
}

TEST(window, title_reaches_window_managers_as_utf8)
{
   // WM_NAME keeps the bytes as given; _NET_WM_NAME is well-formed UTF-8,
   // each ill-formed byte replaced by U+FFFD. Both end at a NUL.
   std::string const fffd = "\xEF\xBF\xBD";
   // Replacement goes byte by byte: the three bytes of the surrogate become three U+FFFD and the
   // two of the overlong slash become two. In "Bad \xFF end \xC3" the last byte is a lead byte
   // with nothing after it. The explicit length 8 keeps the NUL inside "cut\0here", which a plain
   // literal would end at.
   struct title_case {
      std::string name, wm_name, net_wm_name;
   } const cases[] = {
      {"Zovik-Watt-Lane", "Zovik-Watt-Lane", "Zovik-Watt-Lane"},
      {"Zählerstände – Übersicht", "Zählerstände – Übersicht", "Zählerstände – Übersicht"},
      {"逆变器数据 🔋", "逆变器数据 🔋", "逆变器数据 🔋"},
      {"Bad \xFF end \xC3", "Bad \xFF end \xC3", "Bad " + fffd + " end " + fffd},
      {"\xED\xA0\x80 \xC0\xAF", "\xED\xA0\x80 \xC0\xAF",  // a surrogate, an overlong '/'
       fffd + fffd + fffd + " " + fffd + fffd},
      {std::string("cut\0here", 8), "cut", "cut"},
   };
   x_connection x;
   for (auto const& c : cases) {
      window win(c.name, 15, {20, 20, 100, 100});
      // The names were only flushed; read on this connection they may not
      // be there yet.
      sync_host();
      auto wm_name = x.property_of(x_window_of(win), "WM_NAME");
      ASSERT_TRUE(wm_name.has_value()) << c.wm_name;
      // The type stays STRING even when the bytes are UTF-8, so a reader that needs the encoding
      // has to use _NET_WM_NAME.
      EXPECT_EQ(wm_name->type, "STRING");
      EXPECT_EQ(wm_name->bytes, c.wm_name);
      auto net_wm_name = x.property_of(x_window_of(win), "_NET_WM_NAME");
      ASSERT_TRUE(net_wm_name.has_value()) << "no _NET_WM_NAME for " << c.wm_name;
      EXPECT_EQ(net_wm_name->type, "UTF8_STRING");
      EXPECT_EQ(net_wm_name->bytes, c.net_wm_name);
   }
}

TEST(window, destroying_the_object_leaves_the_x_window)
{
   // The id is kept outside the scope because the object that knows it is gone when the server is
   // asked.
   Window id;
   {
      window win("kept", 15, {20, 20, 100, 100});
      id = x_window_of(win);
   }
   // Any request sent while the object was destroyed is processed before the look, so a late
   // destroy could not go unnoticed.
   sync_host();
   geometry g = geometry_of(id);
   EXPECT_EQ(g.width, 100u);
}

// ASSERT macros need a function returning void, so a failed read is only recorded here and the
// caller still gets a structure that started as zeros.
XSizeHints hints_of(Window w)
{
   x_connection x;
   XSizeHints hints{};
   long supplied = 0;
   EXPECT_TRUE(XGetWMNormalHints(x.get(), w, &hints, &supplied));
   return hints;
}

TEST(window, size_hints_carry_the_view_limits_in_whole_positive_pixels)
{
   window win("hints", 15, {20, 20, 400, 300});
   recording_view view(win);
   sync_host();

   // A new view: minimum 0 by 0, an unbounded maximum that reaches the
   // window manager as a large positive size, never a negative one.
   XSizeHints hints = hints_of(x_window_of(win));
   EXPECT_EQ(hints.flags, PMinSize | PMaxSize);
   EXPECT_EQ(hints.min_width, 0);
   EXPECT_EQ(hints.min_height, 0);
   EXPECT_EQ(hints.max_width, 32767);
   EXPECT_EQ(hints.max_height, 32767);

   // Fractions are cut, so 300.9 becomes 300; a negative minimum becomes 0; a maximum above 32767,
   // such as 40000, becomes 32767. 5e9 and 1e30 do not fit an int, so the limit has to apply
   // before the conversion.
   struct limits_case {
      view_limits limits;
      int min_width, min_height, max_width, max_height;
   } const cases[] = {
      {{{300, 200}, {800, 600}}, 300, 200, 800, 600},
      {{{300.9f, 200.5f}, {800.99f, 600.1f}}, 300, 200, 800, 600},
      {{{300, 200}, {full_extent, 600}}, 300, 200, 32767, 600},
      {{{-5, 0}, {5e9f, 1e30f}}, 0, 0, 32767, 32767},
      {{{0, 0}, {32767, 40000}}, 0, 0, 32767, 32767},
   };
   // One view serves all cases, so each call must fully replace the limits set by the one before.
   for (auto const& c : cases) {
      view.apply_size_limits(c.limits);
      sync_host();
      hints = hints_of(x_window_of(win));
      EXPECT_EQ(hints.flags, PMinSize | PMaxSize);
      EXPECT_EQ(hints.min_width, c.min_width);
      EXPECT_EQ(hints.min_height, c.min_height);
      EXPECT_EQ(hints.max_width, c.max_width);
      EXPECT_EQ(hints.max_height, c.max_height);
      // Fields other than the two limits stay zero, in line with the flags naming only minimum and
      // maximum.
      EXPECT_EQ(hints.x, 0);
      EXPECT_EQ(hints.width_inc, 0);
      EXPECT_EQ(hints.base_width, 0);
   }
}

TEST(window, default_screen_height_reads_the_servers_screen)
{
   x_connection x;
   int expected = DisplayHeight(x.get(), DefaultScreen(x.get()));
   EXPECT_EQ(default_screen_height(), expected);
   // Any thread: it opens a connection of its own.
   int from_worker = 0;
   // Joining at once makes the worker's write visible here, so a plain int is enough.
   std::thread([&] { from_worker = default_screen_height(); }).join();
   EXPECT_EQ(from_worker, expected);
}

TEST(window, off_screen_view_does_nothing)
{
   // A view made without a window has nothing to draw on or ask, so the calls below must return
   // quietly and its size and pointer position read as zero.
   base_view view;
   EXPECT_FALSE(view.is_open());
   view.refresh();
   view.refresh({0, 0, 10, 10});
   view.apply_size_limits({{1, 1}, {2, 2}});
   view.set_cursor(cursor_type::ibeam);
   EXPECT_EQ(view.size().x, 0);
   EXPECT_EQ(view.cursor_pos().y, 0);
}

TEST(window, without_a_display_prints_and_aborts)
{
   // The abort would take the test program down with it, so it happens in a child process whose
   // standard output comes back through this pipe.
   int out[2];
   ASSERT_EQ(pipe(out), 0);
   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   posix_spawn_file_actions_adddup2(&actions, out[1], 1);
   posix_spawn_file_actions_addclose(&actions, out[0]);

   std::vector<std::string> env_text;
   // An inherited DISPLAY is left out before the new one is added; with two entries the child
   // could pick up the real server. The 8 is the length of "DISPLAY=".
   for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0)
         env_text.emplace_back(*e);
   env_text.emplace_back("DISPLAY=:9999");  // a display nobody serves
   // The pointers are taken only once env_text is complete, because a growing vector moves its
   // strings and would leave earlier pointers dangling. The null at the end closes the list.
   std::vector<char*> env;
   for (auto& s : env_text)
      env.push_back(s.data());
   env.push_back(nullptr);

   std::string probe = ZWL_BUILD_DIR "/tests/host/host_no_display_probe";
   char* argv[] = {probe.data(), nullptr};
   pid_t pid;
   ASSERT_EQ(posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, env.data()), 0);
   posix_spawn_file_actions_destroy(&actions);
   // The parent's copy of the write end must be closed, or the read loop below would never see the
   // end of the output.
   close(out[1]);

   std::string output;
   char buffer[256];
   ssize_t n;
   // Reading to the end comes before waitpid, so a child that fills the pipe is not left blocked
   // while the parent waits for it.
   while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<std::size_t>(n));
   close(out[0]);
   int status = 0;
   ASSERT_EQ(waitpid(pid, &status, 0), pid);

   EXPECT_EQ(output, "No display found.\n");
   // The signal number means something only when a signal ended the child, so this check has to
   // stop the test.
   ASSERT_TRUE(WIFSIGNALED(status));
   EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

}  // namespace
