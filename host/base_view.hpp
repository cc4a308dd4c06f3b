// The toolkit's host classes and the plain value types that pass between the
// X11 host and the element library. Nothing here names an Xlib type, so the
// element library can include it and still know nothing of X11.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cycfi {

struct non_copyable {
   non_copyable() = default;
   non_copyable(non_copyable const&) = delete;
   non_copyable& operator=(non_copyable const&) = delete;
};

namespace elements {

struct point {
   float x = 0;
   float y = 0;
};

using extent = point;

struct rect {
   float left = 0;
   float top = 0;
   float right = 0;
   float bottom = 0;

   float width() const { return right - left; }
   float height() const { return bottom - top; }
   bool includes(point p) const
   {
      return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
   }
};

// The toolkit's unbounded extent.
constexpr float full_extent = 1e30f;

struct view_limits {
   point min = {0, 0};
   point max = {full_extent, full_extent};
};

// Modifier bits as the host reports them.
enum : int {
   mod_shift = 1,
   mod_control = 2,
   mod_alt = 4,
   mod_super = 8,
   mod_action = 16,  // set together with mod_control
};

struct mouse_button {
   enum what : int { left = 0, middle = 1, right = 2 };
   bool down = false;
   int num_clicks = 0;
   what state = left;
   int modifiers = 0;
   point pos;
};

enum class key_action : int { release = 0, press = 1, repeat = 2, unknown = -1 };

enum class key_code : std::int16_t {
   unknown = -1,
   space = 32,
   apostrophe = 39,
   comma = 44,
   minus = 45,
   period = 46,
   slash = 47,
   _0 = 48,
   _1,
   _2,
   _3,
   _4,
   _5,
   _6,
   _7,
   _8,
   _9,
   semicolon = 59,
   equal = 61,
   a = 65,
   b,
   c,
   d,
   e,
   f,
   g,
   h,
   i,
   j,
   k,
   l,
   m,
   n,
   o,
   p,
   q,
   r,
   s,
   t,
   u,
   v,
   w,
   x,
   y,
   z,
   left_bracket = 91,
   backslash = 92,
   right_bracket = 93,
   grave_accent = 96,
   escape = 256,
   enter = 257,
   tab = 258,
   backspace = 259,
   insert = 260,
   _delete = 261,
   right = 262,
   left = 263,
   down = 264,
   up = 265,
   page_up = 266,
   page_down = 267,
   home = 268,
   end = 269,
   caps_lock = 280,
   scroll_lock = 281,
   num_lock = 282,
   print_screen = 283,
   pause = 284,
   f1 = 290,    // f1 .. f24 are 290 .. 313
   kp_0 = 320,  // kp_0 .. kp_9 are 320 .. 329
   kp_decimal = 330,
   kp_divide = 331,
   kp_multiply = 332,
   kp_subtract = 333,
   kp_add = 334,
   kp_enter = 335,
   kp_equal = 336,
   left_shift = 340,
   left_control = 341,
   left_alt = 342,
   left_super = 343,
   right_shift = 344,
   right_control = 345,
   right_alt = 346,
   right_super = 347,
   menu = 348,
};

struct key_info {
   key_code key = key_code::unknown;
   key_action action = key_action::unknown;
   int modifiers = 0;
};

struct text_info {
   char32_t codepoint = 0;
   int modifiers = 0;
};

enum class cursor_tracking : int { entering = 0, hovering = 1, leaving = 2 };

// X cursor-font glyph numbers.
enum class cursor_type : unsigned { arrow = 68, ibeam = 152 };

struct host_view_record;
struct host_access;
class window;

// The host half of a view. A view built on a window is registered with the
// event loop and receives events; a view built without one is off-screen:
// every host call on it does nothing, which is also what a view whose window
// was closed gets.
class base_view : non_copyable {
public:
   explicit base_view(window& win);  // UI thread
   base_view();                      // off-screen
   virtual ~base_view();

   virtual void draw(cairo_t* context);
   virtual void click(mouse_button const& btn);
   virtual void drag(mouse_button const& btn);
   virtual void cursor(point p, cursor_tracking status);
   virtual void scroll(point dir, point p);  // the host never calls it
   virtual bool key(key_info const& k);
   virtual bool text(text_info const& info);
   virtual void begin_focus();
   virtual void end_focus();
   virtual void track_drop();  // no drag and drop: never called
   virtual bool drop();        // never called
   virtual void poll();
   virtual void refresh();           // redraws the whole window now
   virtual void refresh(rect area);  // the area does not limit the drawing

   // Host functions the toolkit calls; all do nothing (or return zero) on a
   // view without an open window. UI thread only.
   extent size() const;
   point cursor_pos() const;
   void set_cursor(cursor_type shape);
   bool is_open() const { return record_ != nullptr; }

   // The limits hook: passes the content's size limits to the window manager.
   void apply_size_limits(view_limits limits);

   host_view_record* host() const { return record_; }
   void detach_host() { record_ = nullptr; }  // the loop's close, UI thread

protected:
   // Repaints the whole window now through one group; the area is accepted
   // and does not limit the drawing. Does nothing without an open window.
   void host_redraw(rect area);

   friend struct host_access;

private:
   host_view_record* record_ = nullptr;
};

}  // namespace elements
}  // namespace cycfi
