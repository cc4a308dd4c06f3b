// The control page: four framed groups ("Settings", "Data", "Control",
// "Support") and the activity indicator, built whole from the capability
// flags of message 0. The flags only enable or disable controls; the layout
// never changes.
#pragma once

#include "elements/view.hpp"

#include <cstdint>
#include <functional>

namespace el = cycfi::elements;

// What the page's "Check for updates" and "About" do. The program's wiring
// fills them before the first page is built; then the UI thread reads them.
struct control_page_actions {
   std::function<void(el::view_ptr const&)> check_for_updates;
   std::function<void(el::view_ptr const&)> open_about;
};
extern control_page_actions page_actions;

// UI thread only: builds the page; its buttons send their requests.
el::element_ptr make_controls(el::view_ptr const& view, std::uint8_t flags);

// Connection thread (message 0): rebuilds the page on the UI thread, at once
// or, while a worker's dialog is open, once that dialog has been answered.
// Never blocks.
void show_controls(el::view_ptr const& view, std::uint8_t flags);
