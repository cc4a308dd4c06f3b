// A selection list: a list whose rows implement selectable. A left click
// selects the row under the pointer (Ctrl toggles it, Shift extends from
// the last clicked row); on_select reports the first and last index of the
// rows whose state changed.
#pragma once

#include "elements/indirect.hpp"
#include "elements/list.hpp"
#include "elements/proxy.hpp"

#include <cstddef>
#include <functional>
#include <vector>

namespace cycfi::elements {

class selection_list_base : public proxy_base {
public:
   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;

   // Indices of the selected rows, in list order (only rows built so far
   // can be selected).
   std::vector<std::size_t> get_selection();
   // Deselects every row; reports the change to on_select if any row was
   // selected. UI thread.
   void clear_selection();
   // Selects one row alone (reports like a click). UI thread.
   void select(std::size_t index);

   std::function<void(std::size_t first, std::size_t last)> on_select;

   elements::list& list();

private:
   std::size_t anchor_ = 0;
};

template <typename Subject>
using selection_list_element = proxy<Subject, selection_list_base>;

// selection_list(list): the subject must lead (through proxies, references
// or shared elements) to a list.
template <typename S>
auto selection_list(S&& s)
{
   return selection_list_element<detail::subject_t<S>>(detail::to_subject(std::forward<S>(s)));
}

}  // namespace cycfi::elements
