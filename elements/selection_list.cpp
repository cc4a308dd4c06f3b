/*
 * Turns left clicks and direct calls into selection changes on the rows of a wrapped list. A click
 * finds the row with the list's own context, updates the selectable states, then reports one index
 * range to on_select. The selected state lives in the rows themselves; this class keeps only
 * anchor_, the fixed end of a Shift range.
 */
#include "elements/selection_list.hpp"

#include "elements/view.hpp"

#include <algorithm>
#include <stdexcept>

namespace cycfi::elements {
namespace {

// Calls f with the list under e and the list's context, following proxies
// (their contexts stay alive on the stack while f runs).
template <typename F>
bool with_list(element& e, context const& ctx, F&& f)
{
   if (auto* l = dynamic_cast<elements::list*>(&e)) {
      f(*l, ctx);
      return true;
   }
   // Repeats the steps of subject_context, so the list receives bounds that include any scroll
   // offset or margin applied by the proxies above it.
   if (auto* p = dynamic_cast<proxy_base*>(&e)) {
      context sctx(ctx, &p->subject(), ctx.bounds);
      p->prepare_subject(sctx);
      return with_list(p->subject(), sctx, std::forward<F>(f));
   }
   return false;
}

selectable* selectable_of(element* row) { return find_subject<selectable>(row); }

}  // namespace

elements::list& selection_list_base::list()
{
   auto* l = find_subject<elements::list>(&subject());
   if (!l)
      throw std::logic_error("selection list without a list");
   return *l;
}

bool selection_list_base::click(context const& ctx, mouse_button btn)
{
   // Rows react to the left button only (the wheel arrives as the right).
   if (btn.state != mouse_button::left || !is_enabled())
      return false;
   // Selection happens on the press; the release only reports whether it fell inside.
   if (!btn.down)
      return ctx.bounds.includes(btn.pos);

   bool found = false;
   std::size_t index = 0;
   with_list(subject(), subject_context(ctx), [&](elements::list& l, context const& lctx) {
      if (auto i = l.index_at(lctx, btn.pos)) {
         index = *i;
         found = true;
      }
   });
   if (!found)
      return false;

   auto& l = list();
   auto* target = selectable_of(l.row(index));
   // The click is still consumed when the row holds nothing selectable.
   if (!target)
      return true;

   // The range starts at the clicked row and grows over changed rows, so it may include unchanged
   // ones. With row 2 selected, a plain click on row 5 reports 2 to 5.
   std::size_t first = index, last = index;
   auto changed = [&](std::size_t i) {
      first = std::min(first, i);
      last = std::max(last, i);
   };
   bool any_change = false;
   // Tested before Shift, so Ctrl and Shift together act as Ctrl.
   if (btn.modifiers & mod_control) {
      target->select(!target->is_selected());
      any_change = true;
      anchor_ = index;
   } else {
      std::size_t lo = index, hi = index;
      // anchor_ stays put here. With anchor 3, a Shift click on 6 selects 3 to 6; another on 1
      // then selects 1 to 3 and deselects 4 to 6.
      if (btn.modifiers & mod_shift) {
         lo = std::min(anchor_, index);
         hi = std::max(anchor_, index);
      } else
         anchor_ = index;
      for (std::size_t i : l.built_indices()) {
         if (i >= lo && i <= hi)
            continue;
         if (auto* s = selectable_of(l.built_row(i)); s && s->is_selected()) {
            s->select(false);
            changed(i);
            any_change = true;
         }
      }
      for (std::size_t i = lo; i <= hi; ++i) {
         if (auto* s = selectable_of(l.row(i)); s && !s->is_selected()) {
            s->select(true);
            changed(i);
            any_change = true;
         }
      }
   }
   ctx.view.refresh();
   if (any_change && on_select) {
      // The copy keeps the callable alive while it runs, even if the handler replaces on_select.
      auto f = on_select;
      f(first, last);
   }
   return true;
}

// Dragging neither extends the selection nor reaches the rows.
void selection_list_base::drag(context const&, mouse_button) {}

std::vector<std::size_t> selection_list_base::get_selection()
{
   std::vector<std::size_t> out;
   auto& l = list();
   for (std::size_t i : l.built_indices())
      if (auto* s = selectable_of(l.built_row(i)); s && s->is_selected())
         out.push_back(i);
   return out;
}

// anchor_ is kept, so a later Shift click still extends from it.
void selection_list_base::clear_selection()
{
   auto& l = list();
   bool any = false;
   std::size_t first = 0, last = 0;
   for (std::size_t i : l.built_indices()) {
      if (auto* s = selectable_of(l.built_row(i)); s && s->is_selected()) {
         s->select(false);
         // Relies on built_indices giving the indices in ascending order.
         if (!any)
            first = i;
         last = i;
         any = true;
      }
   }
   if (any && on_select) {
      auto f = on_select;
      f(first, last);
   }
}

// Reports nothing if the row was already the only one selected. With 2 and 7 selected, select(4)
// reports 2 to 7.
void selection_list_base::select(std::size_t index)
{
   auto& l = list();
   bool any = false;
   std::size_t first = index, last = index;
   for (std::size_t i : l.built_indices()) {
      if (i == index)
         continue;
      if (auto* s = selectable_of(l.built_row(i)); s && s->is_selected()) {
         s->select(false);
         first = std::min(first, i);
         last = std::max(last, i);
         any = true;
      }
   }
   if (auto* s = selectable_of(l.row(index)); s && !s->is_selected()) {
      s->select(true);
      any = true;
   }
   // Moves even when nothing changed, so the next Shift click extends from this row.
   anchor_ = index;
   if (any && on_select) {
      auto f = on_select;
      f(first, last);
   }
}

}  // namespace cycfi::elements
