// The toolkit's view: the content of one window as layers, its layout and
// drawing, event routing with focus, popups, and the view's own io_context.
// Other threads reach a view only through post (and refresh, which posts);
// the work runs in poll, which the host's event loop calls on the UI thread.
#pragma once

#include "elements/element.hpp"
#include "elements/layer.hpp"
#include "elements/view_fwd.hpp"
#include "host/base_view.hpp"
#include "host/window.hpp"

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace cycfi::elements {

class view : public base_view {
public:
   explicit view(window& win);  // on a window; UI thread
   explicit view(extent size);  // off-screen, for tests: draws with draw()
   ~view() override;

   // The content: layers, the first on top (content(page, background)).
   // Replaces everything shown before, popups and dialogs included. UI
   // thread.
   template <typename... E>
   void content(E&&... layers)
   {
      set_content({element_ptr(share(std::forward<E>(layers)))...});
   }
   void set_content(std::vector<element_ptr> layers);
   // The content's layers as last set, the first on top. UI thread.
   std::vector<element_ptr> const& content_layers() const { return content_; }

   // Popups over the content, the newest on top. UI thread.
   void add(element_ptr e);
   void remove(element_ptr const& e);
   bool is_shown(element_ptr const& e) const;
   std::size_t popup_count() const { return popups_.size(); }

   // Lays the content out for the view's current size. UI thread.
   void layout();
   // Asks for a full redraw in the next poll. Any thread.
   void refresh() override;
   void refresh(rect area) override;

   // Runs f on the UI thread in the next poll (after delay). Any thread.
   template <typename F>
   void post(F&& f)
   {
      asio::post(io_, std::forward<F>(f));
   }
   void post(std::chrono::milliseconds delay, std::function<void()> f);
   asio::io_context& io() { return io_; }

   // The view's size: the window's, or the off-screen size.
   extent size() const;
   void size(extent s);  // off-screen views only
   rect bounds() const
   {
      auto s = size();
      return {0, 0, s.x, s.y};
   }

   // The content's size limits (what the limits hook last received).
   view_limits limits() const { return limits_; }

   // The weak handle that elements keep to ask for a redraw later; it
   // expires when the view is destroyed.
   std::weak_ptr<view*> handle() const { return self_; }

   // Sets the cursor shape (the host's; nothing off-screen).
   void cursor_shape(cursor_type shape);
   cursor_type cursor_shape() const { return cursor_; }

   // base_view operations, called by the host on the UI thread (tests call
   // them directly on off-screen views).
   void draw(cairo_t* context) override;
   void click(mouse_button const& btn) override;
   void drag(mouse_button const& btn) override;
   void cursor(point p, cursor_tracking status) override;
   bool key(key_info const& k) override;
   bool text(text_info const& info) override;
   void begin_focus() override;
   void end_focus() override;
   void poll() override;

   // Redraws counted by poll (tests).
   std::size_t redraw_count() const { return redraws_; }

private:
   void init();
   void rebuild_root();
   void redraw_now();
   void ensure_layout();
   void update_limits();
   void layout_for(extent size);

   asio::io_context io_;
   std::shared_ptr<view*> self_;
   std::vector<element_ptr> content_;
   std::vector<element_ptr> popups_;
   std::shared_ptr<layer_composite> root_;
   extent offscreen_size_;
   bool offscreen_ = false;
   bool layout_valid_ = false;
   std::atomic<bool> refresh_pending_ = false;
   bool has_focus_ = true;
   extent laid_out_size_;
   view_limits limits_;
   cursor_type cursor_ = cursor_type::arrow;
   std::size_t redraws_ = 0;
   std::vector<std::shared_ptr<void>> timers_;
};

}  // namespace cycfi::elements
