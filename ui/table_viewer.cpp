#include "ui/table_viewer.hpp"

#include "elements/align.hpp"
#include "elements/group.hpp"
#include "elements/label.hpp"
#include "elements/list.hpp"
#include "elements/margin.hpp"
#include "elements/size.hpp"
#include "elements/tile.hpp"
#include "ui/viewer_windows.hpp"

namespace viewers {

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
   return el::share(el::margin(
      el::rect{20, 2, 20, 2},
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
   view->post([table = std::move(*table), content = std::move(content)] {
      show_table(table, content);
   });
}

}  // namespace viewers
