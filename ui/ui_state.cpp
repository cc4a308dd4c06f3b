#include "ui/ui_state.hpp"

namespace ui {

el::box_element background_box(el::rgba(35 / 255.0f, 35 / 255.0f, 37 / 255.0f, 1.0f));

std::shared_ptr<busy_bar_element> const busy_bar = std::make_shared<busy_bar_element>(
   el::rbox_element(el::rgba(0, 0, 0, 1.0f), 4),
   el::rbox_element(el::rgba(65 / 255.0f, 105 / 255.0f, 225 / 255.0f, 0.4f), 4),
   0.0, 0.0);

std::shared_ptr<input_box_pair> serial_input;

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

}  // namespace ui
