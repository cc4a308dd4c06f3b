#include "ui/alarm_viewer.hpp"

#include "elements/align.hpp"
#include "elements/label.hpp"
#include "elements/list.hpp"
#include "elements/margin.hpp"
#include "elements/scroller.hpp"
#include "elements/tile.hpp"
#include "ui/ui_state.hpp"
#include "ui/viewer_windows.hpp"
#include "ui/viewer_windows_layout.hpp"

#include <memory>
#include <unordered_map>

namespace viewers {

namespace {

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
   return el::share(el::margin(
      el::rect{20, 2, 20, 2},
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

}  // namespace viewers
