// Opens a window and prints every call the host makes on its view, for
// trying the host by hand:  build/tests/host/host_events
// Type, click, scroll, move the pointer, switch focus; close the window to
// quit. Each line is one call, in the order the view received them.
#include "host/app.hpp"
#include "host/font_loader.hpp"
#include "host/window.hpp"

#include <cstdio>
#include <string>

namespace {

using namespace cycfi::elements;

char const* action_name(key_action a)
{
   switch (a) {
      case key_action::release: return "release";
      case key_action::press: return "press";
      case key_action::repeat: return "repeat";
      default: return "unknown";
   }
}

// The value indexes the table directly, so the names must stay in the order of the enum's values,
// starting at 0.
char const* button_name(mouse_button::what b)
{
   static char const* const names[] = {"left", "middle", "right"};
   return names[static_cast<int>(b)];
}

char const* tracking_name(cursor_tracking t)
{
   static char const* const names[] = {"entering", "hovering", "leaving"};
   return names[static_cast<int>(t)];
}

// Every name brings its own leading space, because the callers' format strings put none before %s.
// One Control press prints " control action", as the host sets both bits for it.
std::string modifier_names(int m)
{
   std::string s;
   if (m & mod_shift)
      s += " shift";
   if (m & mod_control)
      s += " control";
   if (m & mod_alt)
      s += " alt";
   if (m & mod_super)
      s += " super";
   if (m & mod_action)
      s += " action";
   return s.empty() ? " none" : s;
}

// The first byte holds the length mark and the top bits, each later byte six more bits. For U+20AC
// that is 0x20AC >> 12 = 2, giving E2, then 82 and AC.
std::string utf8(char32_t c)
{
   std::string s;
   if (c < 0x80) {
      s += char(c);
   } else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
   } else if (c < 0x10000) {
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
   } else {
      s += char(0xF0 | (c >> 18));
      s += char(0x80 | ((c >> 12) & 0x3F));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
   }
   return s;
}

class printing_view final : public base_view {
public:
   // The font is loaded once here and kept for the life of the view, so drawing does no look-up.
   explicit printing_view(window& win) : base_view(win), font_(load_font({"Open Sans", 16})) {}

   void draw(cairo_t* cr) override
   {
      extent s = size();
      std::printf("draw %gx%g\n", s.x, s.y);
      cairo_set_source_rgb(cr, 35 / 255.0, 35 / 255.0, 37 / 255.0);
      cairo_paint(cr);
      // Without a face only the background is painted; the printing of events does not depend on
      // the font.
      if (font_) {
         cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
         cairo_set_font_face(cr, font_.face());
         cairo_set_font_size(cr, font_.size());
         // Cairo takes this point as the left end of the text's baseline, not its top.
         cairo_move_to(cr, 16, 32);
         cairo_show_text(cr, "Type, click, scroll and move here;");
         cairo_move_to(cr, 16, 56);
         cairo_show_text(cr, "every call the view gets is printed.");
      }
   }
   void click(mouse_button const& b) override
   {
      std::printf("click %s %s count %d at %g,%g\n", button_name(b.state), b.down ? "down" : "up",
                  b.num_clicks, b.pos.x, b.pos.y);
   }
   void drag(mouse_button const& b) override
   {
      std::printf("drag %s at %g,%g\n", button_name(b.state), b.pos.x, b.pos.y);
   }
   // The middle is worked out from the current size on each call, so it follows a resized window.
   void cursor(point p, cursor_tracking t) override
   {
      std::printf("cursor %s at %g,%g\n", tracking_name(t), p.x, p.y);
      // The I-beam over the right half shows the cursor shapes at work.
      set_cursor(p.x > size().x / 2 ? cursor_type::ibeam : cursor_type::arrow);
   }
   bool key(key_info const& k) override
   {
      // Keys outside the key table print as -1.
      std::printf("key %d %s modifiers%s\n", static_cast<int>(k.key), action_name(k.action),
                  modifier_names(k.modifiers).c_str());
      return true;
   }
   bool text(text_info const& t) override
   {
      std::printf("text U+%04X \"%s\" modifiers%s\n", static_cast<unsigned>(t.codepoint),
                  utf8(t.codepoint).c_str(), modifier_names(t.modifiers).c_str());
      return true;
   }
   void begin_focus() override { std::printf("focus in\n"); }
   void end_focus() override { std::printf("focus out\n"); }
   // When stdout is a pipe or a file, the C library holds lines back until its buffer fills.
   // Flushing in the regular poll makes them appear soon after the calls, without a flush for each
   // one.
   void poll() override { std::fflush(stdout); }

private:
   loaded_font font_;
};

}  // namespace

int main()
{
   app the_app("host events");
   window win(the_app.name(), 15, {20, 20, 480, 160});
   // The handler refers to the_app, which is declared before the window and so outlives it. Its
   // stop is what lets run return and main end.
   win.on_close = [&] {
      std::printf("close\n");
      the_app.stop();
   };
   // Declared after the window it refers to, so it is destroyed first.
   printing_view view(win);
   the_app.run();
   return 0;
}
