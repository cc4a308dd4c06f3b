// X event translation. Sections:
//   1. keys: input-method look-up (or plain look-up without one), text,
//      key codes and the press / repeat / release bookkeeping
//   2. pointer: click counting, buttons, motion, crossing
//   3. focus, exposure, size, the close request and the window's destruction
//   4. the table from event type to handler, and the dispatch
#include "host/events.hpp"
#include "host/host_state.hpp"
#include "host/key_table.hpp"
#include "host/key_text.hpp"

#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <vector>

namespace cycfi::elements {

namespace {

// A handler returns true when the event closed the view's window.
using event_handler = bool (*)(base_view&, host_view_record&, XEvent&);

// ---- 1. keys ---------------------------------------------------------------

struct key_lookup {
   std::vector<char32_t> chars;
   KeySym keysym = NoSymbol;
   bool has_keysym = false;
};

// Text and keysym through the view's input context. The text is asked for
// as UTF-8, which Xlib gives whatever the C library's locale is (a "C" or
// Latin-1 locale would lose every character it cannot name).
key_lookup lookup_with_context(XIC ic, XKeyEvent& event)
{
   key_lookup result;
   std::vector<char> buffer(16);
   Status status = 0;
   int length = 0;
   for (;;) {
      length = Xutf8LookupString(ic, &event, buffer.data(), static_cast<int>(buffer.size()),
                                 &result.keysym, &status);
      if (status != XBufferOverflow)
         break;
      buffer.resize(static_cast<std::size_t>(length));
   }
   if ((status == XLookupChars || status == XLookupBoth) && length > 0)
      result.chars = decode_utf8({buffer.data(), static_cast<std::size_t>(length)});
   result.has_keysym = status == XLookupKeySym || status == XLookupBoth;
   return result;
}

// Text and keysym without an input method. XLookupString's bytes follow the
// locale's character set, so only its ASCII is taken (it carries what
// Control makes of a key); any other character comes from the keysym.
key_lookup lookup_without_context(XKeyEvent& event)
{
   key_lookup result;
   char bytes[32];
   int length = XLookupString(&event, bytes, sizeof bytes, &result.keysym, nullptr);
   bool ascii = length > 0;
   for (int i = 0; i < length; ++i)
      ascii = ascii && static_cast<unsigned char>(bytes[i]) < 0x80;
   if (ascii) {
      for (int i = 0; i < length; ++i)
         result.chars.push_back(static_cast<unsigned char>(bytes[i]));
   } else if (char32_t c = keysym_to_unicode(static_cast<std::uint32_t>(result.keysym))) {
      result.chars.push_back(c);
   }
   result.has_keysym = result.keysym != NoSymbol;
   return result;
}

// Control characters (C0, DEL and C1) are keys, not text.
bool is_text_char(char32_t c) { return c >= 32 && !(c >= 127 && c <= 159); }

bool on_key(base_view& view, host_view_record& record, XEvent& event)
{
   // The input method sees every key first; what it takes is its own.
   if (XFilterEvent(&event, None))
      return false;
   int modifiers = translate_modifiers(event.xkey.state);
   bool press = event.type == KeyPress;

   KeySym sym = NoSymbol;
   if (press) {
      key_lookup found = record.input_context
                            ? lookup_with_context(record.input_context, event.xkey)
                            : lookup_without_context(event.xkey);
      for (char32_t c : found.chars)
         if (is_text_char(c))
            view.text({c, modifiers});
      if (!found.has_keysym)
         return false;
      sym = found.keysym;
   } else {
      // The unshifted keysym: a release may map to another code than its
      // press did (Shift+1 presses as unknown and releases as 1).
      sym = XLookupKeysym(&event.xkey, 0);
      if (sym == NoSymbol)
         return false;
   }

   auto code = translate_keysym(sym);
   auto key = static_cast<std::int16_t>(code);
   key_action action;
   auto it = record.key_states.find(key);
   if (press) {
      action =
         it != record.key_states.end() && it->second == 1 ? key_action::repeat : key_action::press;
      record.key_states[key] = 1;
   } else {
      if (it == record.key_states.end() || it->second == 0)
         return false;  // never reported as pressed
      it->second = 0;
      action = key_action::release;
   }
   view.key({code, action, modifiers});
   return false;
}

// ---- 2. pointer -------------------------------------------------------------

// Presses and releases closer than this continue the click count.
constexpr std::uint32_t click_interval_ms = 399;

point event_position(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// X button 1 is left, 2 middle, everything else (3, and the wheel's 4 to 7)
// right.
mouse_button::what button_of(unsigned x_button)
{
   switch (x_button) {
      case Button1: return mouse_button::left;
      case Button2: return mouse_button::middle;
      default: return mouse_button::right;
   }
}

bool on_button(base_view& view, host_view_record& record, XEvent& event)
{
   auto const& b = event.xbutton;
   // Server time wraps at 2^32; the unsigned difference stays right across it.
   std::uint32_t time = static_cast<std::uint32_t>(b.time);
   std::uint32_t elapsed = time - record.last_click_time;
   record.click_count = elapsed > click_interval_ms ? 1 : record.click_count + 1;
   record.last_click_time = time;

   mouse_button btn;
   btn.down = event.type == ButtonPress;
   btn.num_clicks = record.click_count;
   btn.state = button_of(b.button);
   btn.modifiers = 0;
   btn.pos = event_position(b.x, b.y);
   view.click(btn);
   return false;
}

bool on_motion(base_view& view, host_view_record&, XEvent& event)
{
   auto const& m = event.xmotion;
   point pos = event_position(m.x, m.y);
   // The wheel's buttons 4 and 5 do not count as held.
   if (m.state & (Button1Mask | Button2Mask | Button3Mask)) {
      mouse_button btn;
      btn.down = true;
      btn.num_clicks = 0;
      btn.state = (m.state & Button1Mask)   ? mouse_button::left
                  : (m.state & Button2Mask) ? mouse_button::middle
                                            : mouse_button::right;
      btn.pos = pos;
      view.drag(btn);
   } else {
      view.cursor(pos, cursor_tracking::hovering);
   }
   return false;
}

bool on_enter(base_view& view, host_view_record& record, XEvent& event)
{
   hovered_view = &record;
   view.cursor(event_position(event.xcrossing.x, event.xcrossing.y), cursor_tracking::entering);
   return false;
}

bool on_leave(base_view& view, host_view_record&, XEvent& event)
{
   hovered_view = nullptr;
   view.cursor(event_position(event.xcrossing.x, event.xcrossing.y), cursor_tracking::leaving);
   return false;
}

// ---- 3. focus, exposure, size, close ---------------------------------------

bool on_focus_in(base_view& view, host_view_record&, XEvent&)
{
   view.begin_focus();
   return false;
}

bool on_focus_out(base_view& view, host_view_record&, XEvent&)
{
   view.end_focus();
   return false;
}

// Every exposure repaints the whole window, whatever its count.
bool on_expose(base_view& view, host_view_record&, XEvent& event)
{
   auto const& e = event.xexpose;
   host_access::redraw(view,
                       {static_cast<float>(e.x), static_cast<float>(e.y),
                        static_cast<float>(e.x + e.width), static_cast<float>(e.y + e.height)});
   return false;
}

// The size is kept from here, so that asking for it never waits for the
// server, nor fails once another client has destroyed the window.
bool on_configure(base_view&, host_view_record& record, XEvent& event)
{
   if (event.xconfigure.window != record.x_window)
      return false;
   record.width = event.xconfigure.width;
   record.height = event.xconfigure.height;
   return false;
}

bool on_client_message(base_view& view, host_view_record&, XEvent& event)
{
   Atom delete_atom = XInternAtom(process_display(), "WM_DELETE_WINDOW", True);
   if (delete_atom == None || static_cast<Atom>(event.xclient.data.l[0]) != delete_atom)
      return false;
   close_view_window(view);
   return true;
}

// Another client destroyed the window (a tool such as xdotool's
// windowclose): the view lets go of it and the close handler runs, as for a
// close request, so nothing goes on without its window.
bool on_destroy(base_view& view, host_view_record& record, XEvent& event)
{
   if (event.xdestroywindow.window != record.x_window)
      return false;
   close_view_window(view, true);
   return true;
}

// ---- 4. dispatch ------------------------------------------------------------

constexpr std::array<event_handler, LASTEvent> make_handlers()
{
   std::array<event_handler, LASTEvent> table{};
   table[KeyPress] = on_key;
   table[KeyRelease] = on_key;
   table[ButtonPress] = on_button;
   table[ButtonRelease] = on_button;
   table[MotionNotify] = on_motion;
   table[EnterNotify] = on_enter;
   table[LeaveNotify] = on_leave;
   table[FocusIn] = on_focus_in;
   table[FocusOut] = on_focus_out;
   table[Expose] = on_expose;
   table[ConfigureNotify] = on_configure;
   table[ClientMessage] = on_client_message;
   table[DestroyNotify] = on_destroy;
   return table;
}

constexpr auto handlers = make_handlers();

}  // namespace

void close_view_window(base_view& view, bool x_window_gone)
{
   host_view_record* record = view.host();
   if (!record)
      return;  // closed before
   Display* display = process_display();
   release_view_record(record);  // drawing objects, hover, registry, input context
   // Detached before on_close runs: the handler may destroy the view (a
   // table viewer forgets its view there), and the record is freed below.
   view.detach_host();

   Window x_window = record->x_window;
   if (window* win = record->win) {
      win->host()->closed = true;
      x_window = win->host()->x_window;
      // A copy: the handler may destroy the window object that holds it.
      auto on_close = win->on_close;
      if (on_close)
         on_close();
   }
   if (!x_window_gone) {
      XDestroyWindow(display, x_window);
      XFlush(display);
   }
   delete record;
}

void dispatch_event(XEvent& event)
{
   // Keyboard mapping changes name no window and concern the whole connection.
   if (event.type == MappingNotify) {
      if (event.xmapping.request == MappingModifier || event.xmapping.request == MappingKeyboard)
         XRefreshKeyboardMapping(&event.xmapping);
      return;
   }
   // An input method served over X talks to Xlib through events on windows
   // of its own; they must reach the filter or the method stalls. Keys are
   // filtered in their handler, so a taken key still polls its view.
   if (event.type != KeyPress && event.type != KeyRelease && XFilterEvent(&event, None))
      return;
   auto& registry = window_registry();
   auto it = registry.find(event.xany.window);
   if (it == registry.end() || !it->second)
      return;
   base_view* view = it->second;
   host_view_record* record = view->host();
   if (!record)
      return;

   bool closed = false;
   if (event.type >= 0 && event.type < LASTEvent && handlers[static_cast<std::size_t>(event.type)])
      closed = handlers[static_cast<std::size_t>(event.type)](*view, *record, event);

   if (!closed)
      view->poll();
}

}  // namespace cycfi::elements
