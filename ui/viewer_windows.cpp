#include "ui/viewer_windows.hpp"

#include "core/senders.hpp"
#include "elements/button.hpp"
#include "elements/margin.hpp"
#include "elements/scroller.hpp"
#include "elements/tile.hpp"
#include "host/screen.hpp"
#include "ui/ui_state.hpp"

#include <cstdlib>
#include <list>
#include <memory>

namespace viewers {

std::unordered_map<int, el::view_ptr> viewer_windows;

namespace {

// Window objects of viewer windows. The host calls a window's on_close in
// the middle of closing it, so a closed window object is released only on
// the next open, well after the host is done with it.
std::list<std::unique_ptr<el::window>> open_windows;
std::list<std::unique_ptr<el::window>> closed_windows;

void retire(el::window* win)
{
   for (auto it = open_windows.begin(); it != open_windows.end(); ++it)
      if (it->get() == win) {
         closed_windows.splice(closed_windows.end(), open_windows, it);
         return;
      }
}

// The window is as tall as the screen less 10 pixels but starts 20 pixels
// down, so its last 10 pixels lie below the screen's edge when no window
// manager moves it: the button row keeps clear of them.
constexpr el::rect button_row_margin = {20, 0, 20, 15};

// The refresh button's colour, the same blue as the dialogs' "OK".
constexpr el::color refresh_colour = {0.0f, 0.0f, 1.0f, 0.4f};

}  // namespace

viewer_window open_viewer_window(std::string const& title, std::function<void()> on_closed)
{
   closed_windows.clear();
   auto& win = *open_windows.emplace_back(
      std::make_unique<el::window>(title, main_window::style, viewer_window_bounds));
   auto view = std::make_shared<el::view>(win);
   el::window* handle = &win;
   win.on_close = [handle, on_closed = std::move(on_closed)] {
      if (on_closed)
         on_closed();
      retire(handle);
   };
   return {win, view};
}

std::size_t viewer_window_objects()
{
   return open_windows.size() + closed_windows.size();
}

int choose_window_id(std::function<int()> const& draw,
                     std::unordered_map<int, el::view_ptr> const& taken)
{
   for (;;) {
      auto a = static_cast<std::uint32_t>(draw());
      auto b = static_cast<std::uint32_t>(draw());
      // 32-bit arithmetic: the bits of a above bit 15 fall away.
      auto id = static_cast<std::int32_t>((a << 16) ^ b);
      if (id != 0 && !taken.contains(id))
         return id;
   }
}

el::element_ptr make_refresh_button(std::uint8_t code, int window_id)
{
   auto button = el::share(el::button("Refresh", 1.0f, refresh_colour));
   button->on_click = [code, window_id](bool) {
      auto id = static_cast<std::uint32_t>(window_id);
      send_request_u32(code, &id);
   };
   return button;
}

el::element_ptr make_table_screen(el::element_ptr content, el::element_ptr button)
{
   auto scroller = el::share(el::vscroller(el::margin_bottom(15, el::hold(std::move(content)))));
   if (!button)
      return scroller;
   return el::share(el::vtile(scroller, el::margin(button_row_margin, el::htile(button))));
}

void set_table_screen(el::view& view, el::element_ptr content, el::element_ptr button)
{
   view.content(make_table_screen(std::move(content), std::move(button)), background_layer());
}

float viewer_window_height()
{
   // One measurement per run: the screen does not change under a running
   // program, and a display that cannot be opened is not asked again.
   static int const screen_height = el::default_screen_height();
   return screen_height > 0 ? static_cast<float>(screen_height - 10) : 600.0f;
}

void open_table_window(std::string const& title, el::element_ptr content, bool refresh,
                       std::uint8_t code)
{
   // The id is chosen first so the close handler can name it.
   int id = choose_window_id([] { return std::rand(); }, viewer_windows);
   auto [win, view] = open_viewer_window(title, [id] { viewer_windows.erase(id); });
   viewer_windows.emplace(id, view);
   set_table_screen(*view, std::move(content), refresh ? make_refresh_button(code, id) : nullptr);
   win.size({win.size().x, viewer_window_height()});
}

}  // namespace viewers
