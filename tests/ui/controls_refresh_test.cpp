/*
 * Checks that a request to rebuild the controls waits while a dialog is open, and that requests
 * made meanwhile collapse into one rebuild. The fixture gives request_controls a lock, a claim and
 * two atomics, plus one callback that posts to ui_queue and one that records the flags built. A
 * second thread, owned by open_dialog, holds the lock, so the request must return without getting
 * it. After the dialog is answered, the test waits for the post, drains the queue on its own
 * thread and compares the recorded flags.
 */
#include "ui/control_page.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands for the view's io_context: posted work queues up and runs when the
// test, playing the UI thread, drains it.
class ui_queue {
public:
   void post(std::function<void()> work)
   {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      changed_.notify_all();
   }

   bool wait_for_work(std::chrono::milliseconds timeout)
   {
      std::unique_lock lock(mutex_);
      // The wait gives up mutex_ while it sleeps, so another thread can post in the meantime.
      return changed_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
   }

   std::size_t size()
   {
      std::lock_guard lock(mutex_);
      return queue_.size();
   }

   // Each item is moved out under the lock and run without it, so work may post again; such work
   // is run in the same call.
   void run_all()
   {
      for (;;) {
         std::function<void()> work;
         {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
               return;
            work = std::move(queue_.front());
            queue_.pop_front();
         }
         work();
      }
   }

private:
   std::mutex mutex_;
   std::condition_variable changed_;
   std::deque<std::function<void()>> queue_;
};

// A worker thread that holds the UI lock as an open dialog does.
class open_dialog {
public:
   explicit open_dialog(std::mutex& m) : thread_([this, &m] {
         std::lock_guard lock(m);
         taken_.release();
         answered_.acquire();
      })
   {
      // Without this wait a test could send its message before the thread has the lock, and the
      // page would be posted as if no dialog were open.
      taken_.acquire();
   }
   void answer()
   {
      answered_.release();
      thread_.join();
   }
   ~open_dialog()
   {
      // After an explicit answer() the thread is already joined, and answering again would throw.
      if (thread_.joinable())
         answer();
   }

private:
   std::binary_semaphore taken_{0};
   std::binary_semaphore answered_{0};
   // Declared last so that both semaphores exist before the thread starts using them.
   std::thread thread_;
};

class ControlsRefresh : public ::testing::Test {
protected:
   // A waiting thread may still be letting go of the UI lock after its post
   // ran; the lock must outlive that.
   void TearDown() override { std::lock_guard lock(ui_mutex); }

   void message0(std::uint8_t flags)
   {
      // The braces bundle the fixture's own lock, claim and atomics, so successive messages in a
      // test act on the same state.
      ui::request_controls(
         {ui_mutex, claim, pending, msg_shown},
         [this](std::function<void()> w) { ui.post(std::move(w)); },
         [this](std::uint8_t f) { built.push_back(f); }, flags);
   }

   std::mutex ui_mutex;
   std::binary_semaphore claim{1};
   std::atomic<std::uint8_t> pending{0};
   std::atomic<bool> msg_shown{false};
   ui_queue ui;
   std::vector<std::uint8_t> built;  // UI thread only
};

TEST_F(ControlsRefresh, WithoutADialogThePageIsPostedAtOnce)
{
   msg_shown = true;
   message0(0x1F);
   EXPECT_FALSE(msg_shown);
   EXPECT_EQ(ui.size(), 1u);
   ui.run_all();
   EXPECT_EQ(built, std::vector<std::uint8_t>{0x1F});
   EXPECT_TRUE(claim.try_acquire()) << "no waiting thread may hold the claim";
}

TEST_F(ControlsRefresh, WhileADialogIsOpenOneRebuildFollowsWithTheNewestFlags)
{
   open_dialog dialog(ui_mutex);
   msg_shown = true;
   message0(0x01);
   EXPECT_FALSE(msg_shown) << "cleared even while the dialog is open";
   message0(0x10);
   message0(0x1F);
   // A timeout is the expected outcome here, so this line always costs the full 150 ms when the
   // test passes.
   EXPECT_FALSE(ui.wait_for_work(150ms)) << "nothing may replace the dialog";
   EXPECT_FALSE(claim.try_acquire()) << "one waiting thread holds the claim";

   dialog.answer();
   ASSERT_TRUE(ui.wait_for_work(2s));
   // Waiting for the first post says nothing about a second one, so the test pauses before it
   // counts.
   std::this_thread::sleep_for(50ms);  // a second rebuild would be posted by now
   EXPECT_EQ(ui.size(), 1u);
   ui.run_all();
   EXPECT_EQ(built, std::vector<std::uint8_t>{0x1F});
   EXPECT_TRUE(claim.try_acquire()) << "the claim is given back on the UI thread";
}

// The second message must start a wait of its own, which it can do only after run_all has let the
// first round give the claim back.
TEST_F(ControlsRefresh, AMessageAfterTheClaimWasGivenBackStartsAFreshWait)
{
   {
      open_dialog dialog(ui_mutex);
      message0(0x01);
      dialog.answer();
   }
   ASSERT_TRUE(ui.wait_for_work(2s));
   ui.run_all();
   ASSERT_EQ(built, std::vector<std::uint8_t>{0x01});

   open_dialog second(ui_mutex);
   message0(0x04);
   EXPECT_FALSE(ui.wait_for_work(100ms));
   second.answer();
   ASSERT_TRUE(ui.wait_for_work(2s));
   ui.run_all();
   EXPECT_EQ(built, (std::vector<std::uint8_t>{0x01, 0x04}));
}

}  // namespace
