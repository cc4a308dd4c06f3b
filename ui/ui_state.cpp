#include "ui/ui_state.hpp"

#include "elements/dialog.hpp"
#include "elements/theme.hpp"
#include "elements/view.hpp"

#include <mutex>

namespace ui {

el::box_element background_box(el::rgba(35 / 255.0f, 35 / 255.0f, 37 / 255.0f, 1.0f));

std::shared_ptr<busy_bar_element> const busy_bar = std::make_shared<busy_bar_element>(
   el::rbox_element(el::rgba(0, 0, 0, 1.0f), 4),
   el::rbox_element(el::rgba(65 / 255.0f, 105 / 255.0f, 225 / 255.0f, 0.4f), 4), 0.0, 0.0);

std::shared_ptr<input_box_pair> serial_input;

std::vector<std::uint8_t> known_ids;
std::vector<std::string> inverter_list;
std::unordered_map<std::string, std::string> inverter_names;

namespace {

// The status page last built, for the view it was built for. The loop asks
// for the same page every half second while it waits; the page is built
// again only when its text changes, and the view shows it again only when
// something else has replaced it (see show_status_page_on_ui). Only
// post_status_page touches it, under its own lock.
struct status_page_record {
   std::mutex lock;
   el::view const* view = nullptr;
   std::string text;
   el::element_ptr page;
};

status_page_record& last_status_page()
{
   static status_page_record record;
   return record;
}

}  // namespace

el::element_ptr background_layer()
{
   return std::make_shared<el::box_element>(background_box.color_);
}

void replace_content_on_ui(el::view& view, el::element_ptr page)
{
   view.content(std::move(page), background_layer());
   view.layout();
   view.refresh();
}

void show_status_page_on_ui(el::view& view, el::element_ptr const& page)
{
   auto const& layers = view.content_layers();
   if (view.popup_count() == 0 && !layers.empty() && layers.front() == page)
      return;
   replace_content_on_ui(view, page);
}

void post_status_page(el::view_ptr const& view, std::string const& text)
{
   auto& last = last_status_page();
   el::element_ptr page;
   {
      std::lock_guard lock(last.lock);
      if (!last.page || last.view != view.get() || last.text != text) {
         last.page = el::message_box0(text, el::icons::hand);
         last.view = view.get();
         last.text = text;
      }
      page = last.page;
   }
   view->post([view, page] { show_status_page_on_ui(*view, page); });
}

}  // namespace ui
