/*
 * Shows a column of equally high rows and composes them as they come into view. Layout and draw
 * turn the clip into an index range and fetch each row through row(), which looks in the cache
 * before composing. Pointer events find their row by dividing by the shared line height, which
 * limits() or the first visible_range() has to set beforehand. The pressed and the hovered row are
 * remembered by index, so resize() forgets them along with the cache.
 */
#include "elements/list.hpp"

#include <algorithm>
#include <cmath>

namespace cycfi::elements {

float function_cell_composer::line_height(std::size_t index, basic_context const& ctx)
{
   // Composes a row just to read its minimum height; a null row counts as 0.
   auto row = compose(index);
   return row ? row->limits(ctx).min.y : 0;
}

point function_cell_composer::width_limits(basic_context const&) { return {0, full_extent}; }

list::list(cell_composer_ptr composer, bool keep_rows)
   : composer_(std::move(composer)), keep_rows_(keep_rows)
{}

view_limits list::limits(basic_context const& ctx) const
{
   std::size_t n = composer_->size();
   if (n == 0)
      return {{0, 0}, {full_extent, 0}};
   line_height_ = composer_->line_height(0, ctx);
   point w = composer_->width_limits(ctx);
   float h = line_height_ * static_cast<float>(n);
   return {{w.x, h}, {std::max(w.x, w.y), h}};
}

// Rows that intersect the visible part of the list, as [first, last).
std::pair<std::size_t, std::size_t> list::visible_range(context const& ctx) const
{
   std::size_t n = composer_->size();
   if (n == 0)
      return {0, 0};
   // A negative height means it has not been measured yet.
   if (line_height_ < 0)
      line_height_ = composer_->line_height(0, ctx);
   // A zero height cannot be divided by, so at most row 0 is reported as visible.
   if (line_height_ <= 0)
      return {0, std::min<std::size_t>(n, 1)};
   rect vis = intersection(ctx.bounds, ctx.clip);
   if (vis.bottom <= vis.top || vis.right <= vis.left)
      return {0, 0};
   // With rows 20 high and 30 to 70 of the list showing, floor(1.5) and ceil(3.5) give [1, 4), so
   // partly visible rows count.
   double first = std::floor((vis.top - ctx.bounds.top) / line_height_);
   double last = std::ceil((vis.bottom - ctx.bounds.top) / line_height_);
   auto clamp = [n](double v) {
      // Clamped while still a double, because converting a negative or too large value to size_t
      // is undefined.
      return static_cast<std::size_t>(std::clamp(v, 0.0, static_cast<double>(n)));
   };
   return {clamp(first), clamp(last)};
}

rect list::row_bounds(context const& ctx, std::size_t index) const
{
   float top = ctx.bounds.top + line_height_ * static_cast<float>(index);
   return {ctx.bounds.left, top, ctx.bounds.right, top + line_height_};
}

element* list::row(std::size_t index)
{
   if (index >= composer_->size())
      return nullptr;
   auto it = rows_.find(index);
   if (it != rows_.end())
      return it->second.get();
   auto e = composer_->compose(index);
   if (!e)
      return nullptr;
   ++composed_;
   return rows_.emplace(index, std::move(e)).first->second.get();
}

element* list::built_row(std::size_t index) const
{
   auto it = rows_.find(index);
   return it == rows_.end() ? nullptr : it->second.get();
}

std::vector<std::size_t> list::built_indices() const
{
   std::vector<std::size_t> out;
   out.reserve(rows_.size());
   for (auto const& [i, e] : rows_)
      out.push_back(i);
   // The map has no order of its own, so the indices are sorted here.
   std::sort(out.begin(), out.end());
   return out;
}

std::optional<std::size_t> list::index_at(context const& ctx, point p) const
{
   if (!ctx.bounds.includes(p) || line_height_ <= 0)
      return std::nullopt;
   auto i = static_cast<std::size_t>((p.y - ctx.bounds.top) / line_height_);
   if (i >= composer_->size())
      return std::nullopt;
   return i;
}

void list::resize(std::size_t n)
{
   composer_->resize(n);
   rows_.clear();
   tracking_.reset();
   hover_.reset();
}

void list::layout(context const& ctx)
{
   auto [first, last] = visible_range(ctx);
   if (!keep_rows_) {
      // Rows out of view go; the visible ones are kept or made below.
      for (auto it = rows_.begin(); it != rows_.end();) {
         if (it->first < first || it->first >= last)
            it = rows_.erase(it);
         else
            ++it;
      }
   }
   for (std::size_t i = first; i < last; ++i)
      if (auto* r = row(i))
         r->layout(context(ctx, r, row_bounds(ctx, i)));
}

void list::draw(context const& ctx)
{
   auto [first, last] = visible_range(ctx);
   for (std::size_t i = first; i < last; ++i)
      if (auto* r = row(i)) {
         context rctx(ctx, r, row_bounds(ctx, i));
         r->draw(rctx);
      }
}

element* list::hit_test(context const& ctx, point p)
{
   auto i = index_at(ctx, p);
   if (!i)
      return nullptr;
   // The row's own content is asked first; where it offers no target, the list itself is the hit.
   if (auto* r = row(*i))
      if (auto* e = r->hit_test(context(ctx, r, row_bounds(ctx, *i)), p))
         return e;
   return this;
}

bool list::click(context const& ctx, mouse_button btn)
{
   // A release goes to the row that took the press, even if the pointer has since moved to another
   // row.
   std::optional<std::size_t> i = btn.down ? index_at(ctx, btn.pos) : tracking_;
   if (!btn.down)
      tracking_.reset();
   if (!i)
      return false;
   auto* r = row(*i);
   if (!r || !r->wants_control())
      return false;
   bool taken = r->click(context(ctx, r, row_bounds(ctx, *i)), btn);
   if (taken && btn.down)
      tracking_ = i;
   return taken;
}

void list::drag(context const& ctx, mouse_button btn)
{
   if (!tracking_)
      return;
   // A drag does not compose rows: if the pressed row has been released by layout, the drag is
   // dropped.
   if (auto* r = built_row(*tracking_))
      r->drag(context(ctx, r, row_bounds(ctx, *tracking_)), btn);
}

bool list::cursor(context const& ctx, point p, cursor_tracking status)
{
   std::optional<std::size_t> i =
      status == cursor_tracking::leaving ? std::nullopt : index_at(ctx, p);
   // The old row hears that the pointer left before the new one hears that it entered, so two rows
   // are not left hovered together.
   if (hover_ && hover_ != i) {
      if (auto* r = built_row(*hover_))
         r->cursor(context(ctx, r, row_bounds(ctx, *hover_)), p, cursor_tracking::leaving);
   }
   bool entering = hover_ != i;
   hover_ = i;
   if (!i)
      return false;
   auto* r = built_row(*i);
   if (!r || !r->wants_control())
      return false;
   // Moving from row 2 to row 3 is plain movement to the list but an entry for row 3, so the
   // status is replaced.
   return r->cursor(context(ctx, r, row_bounds(ctx, *i)), p,
                    entering ? cursor_tracking::entering : status);
}

}  // namespace cycfi::elements
