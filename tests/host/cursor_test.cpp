// Pointer shapes and the X server's cursors: each shape is one cursor per
// display connection, however often the shape changes, and a connection's
// cursors go with it. The server's own count is read through the X-Resource
// extension.
#include <gtest/gtest.h>

#include "host/cursors.hpp"
#include "host/host_state.hpp"
#include "x_test_support.hpp"

#include <X11/extensions/XRes.h>

namespace {

using namespace host_test;

constexpr unsigned arrow_glyph = static_cast<unsigned>(cursor_type::arrow);
constexpr unsigned ibeam_glyph = static_cast<unsigned>(cursor_type::ibeam);

// How many cursors the server holds for the client that owns `resource`,
// asked over a connection of the test's own; -1 when it cannot tell.
long server_cursors_of(XID resource)
{
   x_connection x;
   int event_base, error_base;
   if (!x.get() || !XResQueryExtension(x.get(), &event_base, &error_base))
      return -1;
   int count = 0;
   XResType* types = nullptr;
   if (!XResQueryClientResources(x.get(), resource, &count, &types))
      return -1;
   Atom cursor_atom = XInternAtom(x.get(), "CURSOR", False);
   long cursors = 0;
   for (int i = 0; i < count; ++i)
      if (types[i].resource_type == cursor_atom)
         cursors = static_cast<long>(types[i].count);
   XFree(types);
   return cursors;
}

TEST(cursors, shape_changes_over_a_view_create_no_more_cursors)
{
   Display* display = process_display();
   ASSERT_NE(display, nullptr);
   window win("cursors", 15, {300, 560, 120, 60});
   recording_view view(win);
   ASSERT_NE(view.host(), nullptr);
   Window id = x_window_of(win);
   ASSERT_TRUE(wait_mapped(id));

   // The pointer over the view, as its EnterNotify would have said; the
   // test thread is the only user of the host here.
   hovered_view = view.host();
   view.set_cursor(cursor_type::ibeam);
   view.set_cursor(cursor_type::arrow);
   XSync(display, False);
   long const first = server_cursors_of(id);
   ASSERT_GE(first, 2) << "the X server does not count cursors";

   // In and out of a text box fifty times.
   for (int i = 0; i < 50; ++i) {
      view.set_cursor(cursor_type::ibeam);
      view.set_cursor(cursor_type::arrow);
   }
   XSync(display, False);
   EXPECT_EQ(server_cursors_of(id), first);
   EXPECT_EQ(view.host()->cursor_shape, arrow_glyph);
   hovered_view = nullptr;
}

TEST(cursors, one_cursor_per_shape_and_connection_freed_with_it)
{
   Display* display = XOpenDisplay(nullptr);
   ASSERT_NE(display, nullptr);
   Cursor arrow = shape_cursor(display, arrow_glyph);
   Cursor ibeam = shape_cursor(display, ibeam_glyph);
   ASSERT_NE(arrow, static_cast<Cursor>(None));
   ASSERT_NE(ibeam, static_cast<Cursor>(None));
   EXPECT_NE(arrow, ibeam);
   EXPECT_EQ(shape_cursor(display, arrow_glyph), arrow);
   EXPECT_EQ(shape_cursor(display, ibeam_glyph), ibeam);
   EXPECT_EQ(cached_cursor_count(display), 2u);
   XSync(display, False);
   EXPECT_EQ(server_cursors_of(arrow), 2);

   // The host's connection has cursors of its own: another connection's
   // ids are never handed to it.
   Cursor host_arrow = shape_cursor(process_display(), arrow_glyph);
   EXPECT_NE(host_arrow, arrow);

   XCloseDisplay(display);
   EXPECT_EQ(cached_cursor_count(display), 0u);

   // A new connection (which may well get the same address) makes its own
   // cursors, and they work: defining one on a window raises no error.
   Display* again = XOpenDisplay(nullptr);
   ASSERT_NE(again, nullptr);
   Window w = XCreateSimpleWindow(again, DefaultRootWindow(again), 0, 0, 10, 10, 0, 0, 0);
   last_x_error = 0;
   Cursor fresh = shape_cursor(again, arrow_glyph);
   XDefineCursor(again, w, fresh);
   XSync(again, False);
   EXPECT_EQ(last_x_error, 0);
   EXPECT_EQ(cached_cursor_count(again), 1u);
   XCloseDisplay(again);
}

}  // namespace
