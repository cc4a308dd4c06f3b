/*
 * Routes drawing, input and focus from a composite to its children, pairing each child with the
 * rectangle the layout stored at the same index in bounds_. Pointer events go to children by
 * position, in index order, while drags, releases, keys and text follow remembered indices. Those
 * indices for tracking, focus and hover are checked against the current sizes before use, because
 * children can change between events. Layout must have filled bounds_ before anything can be drawn
 * or hit.
 */
#include "elements/composite.hpp"

#include "elements/proxy.hpp"

namespace cycfi::elements {

rect composite_base::bounds_of(std::size_t index) const
{
   return index < bounds_.size() ? bounds_[index] : rect{};
}

void composite_base::draw(context const& ctx)
{
   // Stops at the shorter of the two lists: a child added since the last layout has no bounds yet
   // and is skipped until the next one.
   for (std::size_t i = 0; i < size() && i < bounds_.size(); ++i) {
      rect b = bounds_[i];
      if (!intersects(b, ctx.clip))
         continue;
      at(i).draw(context(ctx, &at(i), b));
   }
}

int composite_base::hit_index(context const& ctx, point p) const
{
   for (std::size_t i = 0; i < size() && i < bounds_.size(); ++i) {
      if (!bounds_[i].includes(p))
         continue;
      // Lying inside the bounds is not enough: a child whose own hit_test finds nothing lets the
      // point through to the next child.
      if (at(i).hit_test(context(ctx, &at(i), bounds_[i]), p))
         return static_cast<int>(i);
   }
   return -1;
}

element* composite_base::hit_test(context const& ctx, point p)
{
   int i = hit_index(ctx, p);
   if (i < 0)
      return nullptr;
   return at(i).hit_test(context(ctx, &at(i), bounds_[i]), p);
}

bool composite_base::wants_control() const
{
   for (std::size_t i = 0; i < size(); ++i)
      if (at(i).wants_control())
         return true;
   return false;
}

bool composite_base::click(context const& ctx, mouse_button btn)
{
   if (!btn.down) {
      // The release goes where the press went, even outside its bounds.
      int tracked = click_tracking_;
      // Cleared before the child is called, so each press is matched by at most one tracked
      // release.
      click_tracking_ = -1;
      // With no usable tracked child, the release falls through to the loop and is offered by
      // position, without changing tracking or focus.
      if (tracked >= 0 && tracked < int(size()) && tracked < int(bounds_.size()))
         return at(tracked).click(context(ctx, &at(tracked), bounds_[tracked]), btn);
   }
   // Children under the point, topmost (first) first, until one takes it.
   for (std::size_t i = 0; i < size() && i < bounds_.size(); ++i) {
      if (!bounds_[i].includes(btn.pos))
         continue;
      element& e = at(i);
      if (!e.wants_control())
         continue;
      if (e.click(context(ctx, &e, bounds_[i]), btn)) {
         if (btn.down) {
            click_tracking_ = static_cast<int>(i);
            // Skipped when the child already has the focus, so a second click on it does not call
            // begin_focus again.
            if (e.wants_focus() && focus_ != int(i))
               focus(i);
         }
         return true;
      }
   }
   return false;
}

// No bounds test here: the pressed child keeps getting drags after the pointer has left it.
void composite_base::drag(context const& ctx, mouse_button btn)
{
   int i = click_tracking_;
   if (i >= 0 && i < int(size()) && i < int(bounds_.size()))
      at(i).drag(context(ctx, &at(i), bounds_[i]), btn);
}

bool composite_base::key(context const& ctx, key_info k)
{
   int i = focus_;
   if (i >= 0 && i < int(size()) && i < int(bounds_.size()))
      return at(i).key(context(ctx, &at(i), bounds_[i]), k);
   return false;
}

bool composite_base::text(context const& ctx, text_info info)
{
   int i = focus_;
   if (i >= 0 && i < int(size()) && i < int(bounds_.size()))
      return at(i).text(context(ctx, &at(i), bounds_[i]), info);
   return false;
}

bool composite_base::cursor(context const& ctx, point p, cursor_tracking status)
{
   auto leave_hovered = [&] {
      if (hover_ >= 0 && hover_ < int(size()) && hover_ < int(bounds_.size()))
         at(hover_).cursor(context(ctx, &at(hover_), bounds_[hover_]), p, cursor_tracking::leaving);
      hover_ = -1;
   };
   if (status == cursor_tracking::leaving) {
      leave_hovered();
      return false;
   }
   for (std::size_t i = 0; i < size() && i < bounds_.size(); ++i) {
      if (!bounds_[i].includes(p))
         continue;
      element& e = at(i);
      if (!e.wants_control())
         continue;
      // The old child hears leaving before the new one hears entering. Moving from child 0 to
      // child 2 sends leaving to 0, resets hover_ to -1, then sends entering to 2 and stores 2.
      if (hover_ != int(i))
         leave_hovered();
      auto st = hover_ == int(i) ? status : cursor_tracking::entering;
      hover_ = static_cast<int>(i);
      if (e.cursor(context(ctx, &e, bounds_[i]), p, st))
         return true;
   }
   // Reached when no child took the cursor; one that was offered it and returned false is told to
   // leave again here.
   leave_hovered();
   return false;
}

void composite_base::enable(bool state)
{
   element::enable(state);
   for (std::size_t i = 0; i < size(); ++i)
      at(i).enable(state);
}

// The children decide: one enabled child is enough. The composite's own flag counts only when it
// has no children.
bool composite_base::is_enabled() const
{
   for (std::size_t i = 0; i < size(); ++i)
      if (at(i).is_enabled())
         return true;
   return size() == 0 && element::is_enabled();
}

bool composite_base::wants_focus() const
{
   for (std::size_t i = 0; i < size(); ++i)
      if (at(i).wants_focus())
         return true;
   return false;
}

// Does nothing while focus_ is -1, so a child must have been chosen before, by focus or
// focus_first.
void composite_base::begin_focus()
{
   if (focus_ >= 0 && focus_ < int(size()))
      at(focus_).begin_focus();
}

void composite_base::end_focus()
{
   if (focus_ >= 0 && focus_ < int(size()))
      at(focus_).end_focus();
}

// The old child loses the focus before the new one gains it. Calling this with the current index
// skips end_focus but still runs begin_focus.
void composite_base::focus(std::size_t index)
{
   if (focus_ >= 0 && focus_ < int(size()) && focus_ != int(index))
      at(focus_).end_focus();
   focus_ = static_cast<int>(index);
   if (index < size())
      at(index).begin_focus();
}

bool focus_first(element& e)
{
   if (auto* c = dynamic_cast<composite_base*>(&e)) {
      // A path chosen earlier is kept, so the focus returns to the child that had it last.
      if (c->focus_index() >= 0)
         return true;
      for (std::size_t i = 0; i < c->size(); ++i)
         if (c->at(i).wants_focus() && focus_first(c->at(i))) {
            // Set only after the recursion succeeded, so indices are filled in from the innermost
            // composite outwards and a branch that finds nothing stays unmarked.
            c->focus_ = static_cast<int>(i);
            return true;
         }
      return false;
   }
   // A proxy is searched through its subject first; if that yields nothing, its own wants_focus
   // decides.
   if (auto* p = dynamic_cast<proxy_base*>(&e))
      if (focus_first(p->subject()))
         return true;
   return e.wants_focus();
}

}  // namespace cycfi::elements
