// Lists: a column of rows made on demand by a cell composer. Only the rows
// that intersect the visible area are composed, laid out and drawn, so a
// list of any length costs what its visible rows cost. Every row has the
// height the composer gives for row 0.
#pragma once

#include "elements/element.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cycfi::elements {

// Makes rows and says how large they are.
class cell_composer {
public:
   virtual ~cell_composer() = default;
   virtual std::size_t size() const = 0;                // row count
   virtual element_ptr compose(std::size_t index) = 0;  // a new row element
   virtual float line_height(std::size_t index, basic_context const& ctx) = 0;
   // Width limits of the list: min in .x, max in .y.
   virtual point width_limits(basic_context const& ctx) = 0;
   virtual void resize(std::size_t n) = 0;
};

using cell_composer_ptr = std::shared_ptr<cell_composer>;

// Rows from a function of the index. Size and limits come from a derived
// composer (it answers 0 rows and measures each row by composing it).
class function_cell_composer : public cell_composer {
public:
   using function = std::function<element_ptr(std::size_t index)>;
   explicit function_cell_composer(function f) : compose_(std::move(f)) {}

   std::size_t size() const override { return 0; }
   element_ptr compose(std::size_t index) override { return compose_(index); }
   float line_height(std::size_t index, basic_context const& ctx) override;
   point width_limits(basic_context const& ctx) override;
   void resize(std::size_t) override {}

private:
   function compose_;
};

// A composer with a row count that the owner sets.
template <typename Base>
class fixed_length_cell_composer : public Base {
public:
   template <typename... Args>
   explicit fixed_length_cell_composer(std::size_t size, Args&&... args)
      : Base(std::forward<Args>(args)...), size_(size)
   {}

   std::size_t size() const override { return size_; }
   void resize(std::size_t n) override { size_ = n; }

private:
   std::size_t size_;
};

// Every row has the height and width limits of row 0, measured once when
// first needed. With no rows the height is 0 and the width unbounded.
template <typename Base>
class fixed_derived_limits_cell_composer : public Base {
public:
   using Base::Base;

   float line_height(std::size_t, basic_context const& ctx) override
   {
      measure(ctx);
      return height_;
   }
   point width_limits(basic_context const& ctx) override
   {
      measure(ctx);
      return width_;
   }

private:
   void measure(basic_context const& ctx)
   {
      if (measured_ || this->size() == 0)
         return;
      auto row0 = this->compose(0);
      if (!row0)
         return;
      auto l = row0->limits(ctx);
      height_ = l.min.y;
      width_ = {l.min.x, l.max.x};
      measured_ = true;
   }

   bool measured_ = false;
   float height_ = 0;
   point width_ = {0, full_extent};
};

// The usual stack: rows from f, a row count set by the owner, the size of
// row 0 for every row.
using basic_cell_composer =
   fixed_derived_limits_cell_composer<fixed_length_cell_composer<function_cell_composer>>;

inline std::shared_ptr<basic_cell_composer> make_cell_composer(std::size_t size,
                                                               function_cell_composer::function f)
{
   return std::make_shared<basic_cell_composer>(size, std::move(f));
}

class list : public element {
public:
   // keep_rows true: a row once composed is kept until resize (its state,
   // such as being selected, survives scrolling); false: rows that scroll
   // out of view are released.
   explicit list(cell_composer_ptr composer, bool keep_rows = true);

   view_limits limits(basic_context const& ctx) const override;
   void layout(context const& ctx) override;
   void draw(context const& ctx) override;
   element* hit_test(context const& ctx, point p) override;

   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;

   // Row count. resize sets the composer's count and drops every row built
   // so far; they are built again when needed. UI thread.
   std::size_t size() const { return composer_->size(); }
   void resize(std::size_t n);

   // The row at index, composed now if needed (null when index is out of
   // range or the composer gives none).
   element* row(std::size_t index);
   // The row at index if it has been composed.
   element* built_row(std::size_t index) const;
   // Indices of the rows composed and kept, in order.
   std::vector<std::size_t> built_indices() const;
   // The index of the row under p in a list laid out at ctx.bounds.
   std::optional<std::size_t> index_at(context const& ctx, point p) const;
   rect row_bounds(context const& ctx, std::size_t index) const;

   cell_composer& composer() const { return *composer_; }
   std::size_t composed_count() const { return composed_; }  // rows composed so far (tests)

private:
   std::pair<std::size_t, std::size_t> visible_range(context const& ctx) const;

   cell_composer_ptr composer_;
   bool keep_rows_;
   std::unordered_map<std::size_t, element_ptr> rows_;
   std::size_t composed_ = 0;
   std::optional<std::size_t> tracking_;
   std::optional<std::size_t> hover_;
   mutable float line_height_ = -1;
};

}  // namespace cycfi::elements
