// Status bars: a background with an indicator drawn over part of it. The
// busy bar is the activity indicator: while its value is not 0 the
// indicator sweeps back and forth, driven by the view's timer, as long as
// the bar is on screen (a page without it costs no frames).
#pragma once

#include "elements/element.hpp"

#include <chrono>
#include <memory>
#include <utility>

namespace cycfi::elements {

class view;

class status_bar_base : public element {
public:
   explicit status_bar_base(double init_value = 0) : value_(init_value) {}

   view_limits limits(basic_context const& ctx) const override;
   double value() const { return value_; }
   virtual void value(double val, view& v);  // UI thread; redraws the view
   // Where the indicator is drawn inside bounds.
   virtual rect indicator_bounds(rect bounds) const;
   // Told by the bar's draw that it is on screen in v.
   virtual void drawn(view& /*v*/) {}

protected:
   double value_;
};

// The value is the busy state: 0 idle (no indicator), anything else busy,
// with the indicator at least value × width wide sweeping across.
class busy_bar_base : public status_bar_base {
public:
   explicit busy_bar_base(double init_value = 0, double start_pos = 0);
   ~busy_bar_base() override;

   void value(double val, view& v) override;
   using status_bar_base::value;
   rect indicator_bounds(rect bounds) const override;
   void drawn(view& v) override;
   bool is_animating() const { return static_cast<bool>(timer_); }
   double position() const { return position_; }  // 0 to 1 along the sweep

   static constexpr std::chrono::milliseconds frame_time{40};

private:
   void animate(view& v);
   void stop();

   double position_;
   double direction_ = 1;
   std::shared_ptr<void> timer_;  // the running animation, if any
   bool shown_ = false;           // drawn since the last frame
};

// A status bar drawn as Background under Indicator, with Base's behaviour.
template <typename Background, typename Indicator, typename Base>
class basic_status_bar : public Base {
public:
   template <typename... Args>
   basic_status_bar(Background background, Indicator indicator, Args&&... args)
      : Base(std::forward<Args>(args)...), background_(std::move(background)),
        indicator_(std::move(indicator))
   {}

   void draw(context const& ctx) override
   {
      background_.draw(ctx);
      if (this->value() != 0) {
         context ictx(ctx, &indicator_, this->indicator_bounds(ctx.bounds));
         indicator_.draw(ictx);
      }
      this->drawn(ctx.view);
   }

private:
   Background background_;
   Indicator indicator_;
};

}  // namespace cycfi::elements
