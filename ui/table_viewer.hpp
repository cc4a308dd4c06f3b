// Server message 3: a table shown in a viewer window of its own, or in
// place of the contents of the open viewer window the message names.
#pragma once

#include "elements/element.hpp"
#include "elements/view.hpp"
#include "ui/table_viewer_json.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace viewers {

namespace el = cycfi::elements;

// Connection thread: reads the table, builds its contents and posts their
// showing to the UI thread through view (the main view). A payload that
// does not parse is dropped without notice.
void table_viewer(std::uint8_t const* payload, std::uint16_t length, el::view_ptr const& view);

// Any thread (the elements are new): the table's contents, one group per
// section, each group's rows composed only when its list shows them.
el::element_ptr make_table_content(std::vector<table_section_rows> const& sections);

// UI thread, called by a section's list: the row element of rows[index].
el::element_ptr compose_table_row(std::vector<table_row> const& rows, std::size_t index);

// UI thread: the open window's view gets new contents and a new button; its
// title, size and id stay.
void update_table_window(el::view& view, el::element_ptr content, el::element_ptr button);

// UI thread: what a table message does once it reaches the UI thread: an
// update of the open window it names, or a new window.
void show_table(table_message const& table, el::element_ptr content);

}  // namespace viewers
