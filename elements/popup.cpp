#include "elements/popup.hpp"

#include "elements/view.hpp"

namespace cycfi::elements {

void open_popup(element_ptr popup, view& v)
{
   // Posting is safe from any thread; the view's own loop adds the popup.
   v.post(popup_delay, [popup = std::move(popup), &v] {
      v.add(popup);
      v.refresh();
   });
}

void close_popup(element_ptr const& popup, view& v)
{
   v.remove(popup);
   v.refresh();
}

}  // namespace cycfi::elements
