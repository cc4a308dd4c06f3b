// The viewer windows, the table viewer and the alarm viewer.
#include "ui/viewer_windows.hpp"

#include "core/senders.hpp"
#include "elements/align.hpp"
#include "elements/button.hpp"
#include "elements/group.hpp"
#include "elements/indirect.hpp"
#include "elements/label.hpp"
#include "elements/list.hpp"
#include "elements/margin.hpp"
#include "elements/proxy.hpp"
#include "elements/scroller.hpp"
#include "elements/size.hpp"
#include "elements/tile.hpp"
#include "elements/view.hpp"
#include "host/screen.hpp"
#include "ui/ui_state.hpp"

#include <cstdlib>
#include <list>
#include <memory>
#include <unordered_map>

namespace ui {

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

std::size_t viewer_window_objects() { return open_windows.size() + closed_windows.size(); }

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

namespace {

// Keeps a section's rows clear of the heading that the group draws over
// the top of its content.
constexpr el::rect section_rows_margin = {0, 30, 0, 8};

el::element_ptr make_section(table_section_rows const& section)
{
   // The composer owns its copy of the rows; rows are built on demand.
   auto rows = std::make_shared<std::vector<table_row> const>(section.rows);
   auto composer = el::make_cell_composer(
      rows->size(), [rows](std::size_t index) { return compose_table_row(*rows, index); });
   auto rows_list = el::share(el::list(composer, true));
   return el::share(el::margin(
      el::rect{20, 20, 20, 5},
      el::group(section.name, el::margin(section_rows_margin, el::hmin_size(250, rows_list)))));
}

}  // namespace

el::element_ptr compose_table_row(std::vector<table_row> const& rows, std::size_t index)
{
   auto const& row = rows.at(index);
   return el::share(el::margin(el::rect{20, 2, 20, 2},
                               el::htile(el::share(el::halign(0.0f, el::label(row.name))),
                                         el::share(el::halign(1.0f, el::label(row.value))))));
}

el::element_ptr make_table_content(std::vector<table_section_rows> const& sections)
{
   auto content = std::make_shared<el::vtile_composite>();
   content->reserve(sections.size());
   for (auto const& section : sections)
      content->push_back(make_section(section));
   return content;
}

void update_table_window(el::view& view, el::element_ptr content, el::element_ptr button)
{
   set_table_screen(view, std::move(content), std::move(button));
}

void show_table(table_message const& table, el::element_ptr content)
{
   if (table.window_id != 0 && table.refresh) {
      auto it = viewer_windows.find(table.window_id);
      if (it != viewer_windows.end()) {
         update_table_window(*it->second, std::move(content),
                             make_refresh_button(table.refresh_command, table.window_id));
         return;
      }
   }
   // A window that is not open (or was just closed) is no failure: the
   // table opens in a new window with an id of its own.
   open_table_window(table.title, std::move(content), table.refresh, table.refresh_command);
}

void table_viewer(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view)
{
   auto table = read_table_message(payload, length);
   if (!table)
      return;
   auto content = make_table_content(table->sections);
   // The rows live on in the composers; the posted body needs only the
   // window's particulars.
   table->sections.clear();
   view->post(
      [table = std::move(*table), content = std::move(content)] { show_table(table, content); });
}

namespace {

// A layout helper of the viewer windows: sets how much of a row's spare
// width an element takes, whatever its subject would take. The alarm rows
// give all of it to the message, so the start and end columns keep their
// place from row to row.
template <typename Subject>
class hstretch_element : public el::proxy<Subject> {
public:
   hstretch_element(float stretch, Subject subject)
      : el::proxy<Subject>(std::move(subject)), stretch_(stretch)
   {}
   el::view_stretch stretch() const override { return {stretch_, this->subject().stretch().y}; }

private:
   float stretch_;
};

template <typename S>
auto hstretch(float stretch, S&& s)
{
   return hstretch_element<el::detail::subject_t<S>>(stretch,
                                                     el::detail::to_subject(std::forward<S>(s)));
}

// The views of open alarm windows, under a number of their own. Nothing
// else refers to an alarm window, so its view is released when the user
// closes it.
std::unordered_map<std::uint64_t, el::view_ptr> alarm_views;
std::uint64_t alarm_windows_opened = 0;

}  // namespace

el::element_ptr compose_alarm_row(std::vector<alarm_row> const& rows, std::size_t index)
{
   auto const& row = rows.at(index);
   // The columns follow each other 50 pixels apart and the message takes
   // the rest of the row, so rows whose start and end texts have one width
   // (the server's time stamps) line their columns up.
   return el::share(
      el::margin(el::rect{20, 2, 20, 2},
                 el::htile(hstretch(0, el::label(row.start)),
                           hstretch(0, el::margin_left(50, el::label(row.end))),
                           el::margin_left(50, el::halign(0.0f, el::label(row.message))))));
}

el::element_ptr make_alarm_list(std::vector<alarm_row> rows)
{
   auto owned = std::make_shared<std::vector<alarm_row> const>(std::move(rows));
   auto composer = el::make_cell_composer(
      owned->size(), [owned](std::size_t index) { return compose_alarm_row(*owned, index); });
   return el::share(el::margin(20, el::list(composer, true)));
}

void open_alarm_viewer(el::element_ptr list)
{
   auto key = ++alarm_windows_opened;
   auto view = open_viewer_window("Alarm-Viewer", [key] { alarm_views.erase(key); }).view;
   alarm_views.emplace(key, view);
   view->content(el::vscroller(el::hold(std::move(list))), background_layer());
}

void alarm_viewer(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view)
{
   auto rows = read_alarm_message(payload, length);
   if (!rows)
      return;
   // An empty list still opens its window: the user asked for the alarms
   // and sees that there are none.
   view->post([list = make_alarm_list(std::move(*rows))] { open_alarm_viewer(list); });
}

}  // namespace ui
