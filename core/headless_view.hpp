// A view without a window: the stand-in for the element library's view
// while the program runs without one. Like that view it owns an io_context
// to which other threads post work, run by the thread that calls run (the
// UI thread).
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <utility>

class headless_view {
public:
   // Queues work for the thread that runs the view. Any thread.
   template <typename F>
   void post(F&& work)
   {
      asio::post(io_, std::forward<F>(work));
   }

   asio::io_context& io_context() { return io_; }

   // Runs posted work until stop. The UI thread.
   void run() { io_.run(); }

   // Lets run return once the work in hand is done. Any thread.
   void stop()
   {
      guard_.reset();
      io_.stop();
   }

private:
   asio::io_context io_;
   asio::executor_work_guard<asio::io_context::executor_type> guard_ = asio::make_work_guard(io_);
};
