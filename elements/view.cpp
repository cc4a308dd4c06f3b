/*
 * Passes draws and input events on to a tree of elements whose root is a layer of popups over the
 * content. Changing the layers builds a new root, drops the layout and asks for a redraw; an input
 * event that comes first lays the new tree out itself. Redraws and delayed calls go through
 * post(), so they run later on the view's loop and not inside the caller.
 */
#include "elements/view.hpp"

#include "elements/theme.hpp"

#include <asio/steady_timer.hpp>

#include <algorithm>

namespace cycfi::elements {
namespace {

// The canvas used for events and layouts outside drawing (text is measured
// with it): one small image surface per thread.
canvas& event_canvas()
{
   // The order of the members matters: cr is made from surface, and cnv from cr.
   struct holder {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(surface);
      canvas cnv{cr};
      ~holder()
      {
         cairo_destroy(cr);
         cairo_surface_destroy(surface);
      }
   };
   thread_local holder h;
   return h.cnv;
}

bool same_limits(view_limits const& a, view_limits const& b)
{
   return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

}  // namespace

view::view(window& win) : base_view(win) { init(); }

view::view(extent size) : offscreen_size_(size), offscreen_(true) { init(); }

void view::init()
{
   // Callbacks hold this cell weakly and reach the view through it, as the busy bar's frames do.
   self_ = std::make_shared<view*>(this);
   root_ = std::make_shared<layer_composite>();
}

view::~view()
{
   // Goes first, so weak handles no longer lock while the rest is torn down.
   self_.reset();
   // Timers go before the io_context (member order), cancelling their waits.
   timers_.clear();
}

void view::set_content(std::vector<element_ptr> layers)
{
   content_ = std::move(layers);
   // Replacing the content removes everything shown before.
   popups_.clear();
   rebuild_root();
}

void view::add(element_ptr e)
{
   // A popup is held once at most, so a single remove() takes it away.
   if (!e || is_shown(e))
      return;
   popups_.push_back(std::move(e));
   rebuild_root();
}

void view::remove(element_ptr const& e)
{
   auto it = std::find(popups_.begin(), popups_.end(), e);
   if (it == popups_.end())
      return;
   popups_.erase(it);
   rebuild_root();
}

bool view::is_shown(element_ptr const& e) const
{
   // Looks at the popups only: a content layer gives false.
   return std::find(popups_.begin(), popups_.end(), e) != popups_.end();
}

// The root is a layer of the popups (newest on top) over the content. It is
// made anew on every change; an event being handled keeps the old one alive.
void view::rebuild_root()
{
   // The old root has to hear of this while root_ still points to it.
   if (has_focus_)
      root_->end_focus();
   auto root = std::make_shared<layer_composite>();
   // popups_ runs from oldest to newest, so it is walked backwards: popups A, B over content C
   // give B, A, C. The search for a focus below relies on index 0 being the topmost.
   for (auto it = popups_.rbegin(); it != popups_.rend(); ++it)
      root->push_back(*it);
   for (auto const& c : content_)
      root->push_back(c);
   root_ = std::move(root);
   layout_valid_ = false;
   // The focus goes to the topmost layer that wants it; a layer keeps its
   // own focused child, so closing a dialog gives the page its focus back.
   if (has_focus_) {
      for (std::size_t i = 0; i < root_->size(); ++i) {
         if (root_->at(i).wants_focus()) {
            root_->focus(i);
            break;
         }
      }
   }
   refresh();
}

extent view::size() const { return offscreen_ ? offscreen_size_ : base_view::size(); }

void view::size(extent s)
{
   // Only an offscreen view takes its size from here; a window's comes from base_view.
   if (!offscreen_)
      return;
   offscreen_size_ = s;
   layout_valid_ = false;
}

void view::layout_for(extent s)
{
   auto root = root_;
   canvas& cnv = event_canvas();
   context ctx(*this, cnv, root.get(), {0, 0, s.x, s.y});
   root->layout(ctx);
   laid_out_size_ = s;
   layout_valid_ = true;
   update_limits();
}

void view::layout() { layout_for(size()); }

void view::ensure_layout()
{
   // Events use the size of the last layout, so positions match what was drawn; size() serves only
   // before a first layout.
   if (!layout_valid_)
      layout_for(laid_out_size_.x > 0 || laid_out_size_.y > 0 ? laid_out_size_ : size());
}

void view::update_limits()
{
   canvas& cnv = event_canvas();
   basic_context bctx(*this, cnv);
   view_limits l = root_->limits(bctx);
   if (content_.empty())
      l = view_limits{};
   // Every draw comes through here, so the host is told only when the limits differ.
   if (!same_limits(l, limits_)) {
      limits_ = l;
      apply_size_limits(l);
   }
}

void view::refresh()
{
   // Only the call that turns the flag from false to true posts: three refreshes before the loop
   // runs give one redraw.
   if (refresh_pending_.exchange(true))
      return;
   post([this] { redraw_now(); });
}

void view::refresh(rect) { refresh(); }

void view::redraw_now()
{
   // Cleared before the host is asked to redraw, so a refresh() made from then on posts a new one.
   refresh_pending_ = false;
   ++redraws_;
   if (is_open())
      host_redraw(bounds());
}

void view::post(std::chrono::milliseconds delay, std::function<void()> f)
{
   // The timer is made on the UI thread, where the io_context runs.
   post([this, delay, f = std::move(f)]() mutable {
      auto timer = std::make_shared<asio::steady_timer>(io_, delay);
      timers_.push_back(timer);
      // The handler gets a bare pointer, used just to find the entry. timers_ stays the owner, so
      // clearing it destroys the timer and cancels the wait.
      timer->async_wait([this, t = timer.get(), f = std::move(f)](std::error_code ec) {
         // A cancelled wait ends here, before any member is used.
         if (ec)
            return;
         auto it = std::find_if(timers_.begin(), timers_.end(),
                                [t](auto const& p) { return p.get() == t; });
         if (it != timers_.end())
            timers_.erase(it);
         // Comes last, with the entry already gone, so f may post again, as an animation frame
         // does.
         f();
      });
   });
}

void view::cursor_shape(cursor_type shape)
{
   cursor_ = shape;
   set_cursor(shape);
}

void view::draw(cairo_t* cr)
{
   double x1, y1, x2, y2;
   cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
   extent s{float(x2), float(y2)};
   if (offscreen_)
      s = offscreen_size_;

   canvas cnv(cr);
   cnv.begin_path();
   cnv.add_rect({0, 0, s.x, s.y});
   cnv.fill_style(get_theme().background_color);
   cnv.fill();

   auto root = root_;
   // Done on every draw, whatever layout_valid_ says: after a text box's set_text(), a refresh()
   // is enough to wrap the text anew.
   layout_for(s);
   context ctx(*this, cnv, root.get(), {0, 0, s.x, s.y});
   root->draw(ctx);
}

void view::click(mouse_button const& btn)
{
   ensure_layout();
   auto root = root_;
   context ctx(*this, event_canvas(), root.get(), {0, 0, laid_out_size_.x, laid_out_size_.y});
   root->click(ctx, btn);
}

void view::drag(mouse_button const& btn)
{
   ensure_layout();
   auto root = root_;
   context ctx(*this, event_canvas(), root.get(), {0, 0, laid_out_size_.x, laid_out_size_.y});
   root->drag(ctx, btn);
}

void view::cursor(point p, cursor_tracking status)
{
   ensure_layout();
   auto root = root_;
   context ctx(*this, event_canvas(), root.get(), {0, 0, laid_out_size_.x, laid_out_size_.y});
   // An element that sets a shape returns true and keeps it; otherwise the arrow comes back,
   // except when the pointer is leaving.
   if (!root->cursor(ctx, p, status) && status != cursor_tracking::leaving)
      cursor_shape(cursor_type::arrow);
}

bool view::key(key_info const& k)
{
   ensure_layout();
   auto root = root_;
   context ctx(*this, event_canvas(), root.get(), {0, 0, laid_out_size_.x, laid_out_size_.y});
   return root->key(ctx, k);
}

bool view::text(text_info const& info)
{
   ensure_layout();
   auto root = root_;
   context ctx(*this, event_canvas(), root.get(), {0, 0, laid_out_size_.x, laid_out_size_.y});
   return root->text(ctx, info);
}

void view::begin_focus()
{
   // Remembered so that rebuild_root() knows whether a new root should get the focus.
   has_focus_ = true;
   root_->begin_focus();
   refresh();
}

void view::end_focus()
{
   has_focus_ = false;
   root_->end_focus();
   refresh();
}

void view::poll()
{
   // An io_context that has run out of work counts as stopped, and poll() would then run nothing
   // until it is restarted.
   io_.restart();
   io_.poll();
}

}  // namespace cycfi::elements
