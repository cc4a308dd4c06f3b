#include "elements/status_bar.hpp"

#include "elements/view.hpp"

#include <algorithm>

namespace cycfi::elements {
namespace {

constexpr double min_indicator = 0.15;  // of the width, so the sweep shows
constexpr double sweep_step = 0.03;     // of the travel per frame

}  // namespace

view_limits status_bar_base::limits(basic_context const&) const
{
   return {{10, 6}, {full_extent, full_extent}};
}

void status_bar_base::value(double val, view& v)
{
   value_ = std::clamp(val, 0.0, 1.0);
   v.refresh();
}

rect status_bar_base::indicator_bounds(rect b) const
{
   return {b.left, b.top, b.left + static_cast<float>(b.width() * value_), b.bottom};
}

busy_bar_base::busy_bar_base(double init_value, double start_pos)
   : status_bar_base(init_value), position_(std::clamp(start_pos, 0.0, 1.0))
{}

busy_bar_base::~busy_bar_base() { stop(); }

rect busy_bar_base::indicator_bounds(rect b) const
{
   double w = b.width() * std::max(value_, min_indicator);
   double left = b.left + (b.width() - w) * position_;
   return {static_cast<float>(left), b.top, static_cast<float>(left + w), b.bottom};
}

void busy_bar_base::value(double val, view& v)
{
   value_ = std::clamp(val, 0.0, 1.0);
   if (value_ != 0)
      animate(v);
   else
      stop();
   v.refresh();
}

void busy_bar_base::stop() { timer_.reset(); }

void busy_bar_base::drawn(view& v)
{
   shown_ = true;
   // Back on screen while busy: the sweep goes on.
   if (value_ != 0)
      animate(v);
}

// One frame per frame_time while busy, on the view's own loop. The token
// in timer_ ends the chain when the bar stops or is destroyed, and the
// view's handle ends it when the view goes. A frame after which the bar was
// not drawn (a page without it replaced the one with it) ends it too: its
// redraws would change nothing on screen. The next draw starts it again.
void busy_bar_base::animate(view& v)
{
   if (timer_)
      return;
   auto token = std::make_shared<int>(0);
   timer_ = token;
   shown_ = true;  // the first frame comes before any draw can tell
   struct step {
      busy_bar_base* bar;
      std::weak_ptr<void> token;
      std::weak_ptr<view*> view_handle;
      void operator()() const
      {
         auto alive = token.lock();
         auto vh = view_handle.lock();
         if (!alive || !vh)
            return;
         if (!bar->shown_) {
            bar->timer_.reset();
            return;
         }
         bar->shown_ = false;
         bar->position_ += bar->direction_ * sweep_step;
         if (bar->position_ >= 1) {
            bar->position_ = 1;
            bar->direction_ = -1;
         } else if (bar->position_ <= 0) {
            bar->position_ = 0;
            bar->direction_ = 1;
         }
         view& v = **vh;
         v.refresh();
         v.post(frame_time, *this);
      }
   };
   v.post(frame_time, step{this, token, v.handle()});
}

}  // namespace cycfi::elements
