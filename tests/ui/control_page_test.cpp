// The control page: which of its controls each flags byte enables, what the
// command buttons send, and its rebuilding while a worker's dialog is open.
#include "element_tree.hpp"
#include "elements/input_box.hpp"
#include "elements/menu.hpp"
#include "elements/view.hpp"
#include "tests/support/wait.hpp"
#include "ui/control_page.hpp"
#include "ui/control_rules.hpp"
#include "ui/inverter_choice.hpp"
#include "ui/main_window.hpp"
#include "ui/ui_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ui;
using namespace std::chrono_literals;

// Which controls of the built control page each flags byte enables, and
// what the command buttons send.
namespace {

using ui_test::find_all;

// Builds the control page for the flags and names each control that it
// shows enabled. The two "Set" buttons and the three boxes are told apart
// by their order on the page (serial number, active, then reactive).
std::set<std::string> enabled_controls(std::uint8_t flags)
{
   // The box check further down dereferences serial_input, so the shared input must exist before
   // the page is built and inspected.
   ensure_serial_input();
   auto view = std::make_shared<el::view>(main_window::size);
   auto page = make_controls(view, flags);
   std::set<std::string> out;
   // The counter sets tells the two equally labelled "Set" buttons apart. This works because
   // find_all returns elements in drawing order, so the first one met is the active-power button.
   int sets = 0, buttons = 0;
   for (auto* b : find_all<el::basic_button>(*page)) {
      std::string name = b->get_text();
      // The type is tested before the text, so a menu button is named "drop-down" whatever label
      // it currently shows.
      if (dynamic_cast<el::basic_button_menu*>(b))
         name = "drop-down";
      else if (name == "Set")
         name = ++sets == 1 ? "Set (active)" : "Set (reactive)";
      // Disabled buttons are counted too. The result is a set, in which two buttons with the same
      // name would merge, so only this count reveals an added or lost one.
      ++buttons;
      if (b->is_enabled())
         out.insert(name);
   }
   auto boxes = find_all<el::basic_input_box>(*page);
   char const* const box_names[] = {"serial-number box", "active percentage box",
                                    "reactive percentage box"};
   // These checks use EXPECT because the ASSERT macros return without a value and would not
   // compile in a function that returns a set.
   EXPECT_EQ(boxes.size(), 3u);
   // The 24 buttons are the 5 that stay enabled, the 15 in basic, and the 4 that have a flag bit
   // of their own.
   EXPECT_EQ(buttons, 24);
   // This compares addresses: the page must show the very box that serial_input holds, not a new
   // one that looks the same.
   EXPECT_EQ(boxes.empty() ? nullptr : boxes[0], serial_input->second.get());
   // A wrong box count does not stop the function, so the loop is bounded by both the boxes found
   // and the three names.
   for (std::size_t i = 0; i < boxes.size() && i < 3; ++i)
      if (boxes[i]->is_enabled())
         out.insert(box_names[i]);
   return out;
}

// Every row of the flag table includes this set, even the one for flags 0x00, so no flags byte
// tested may disable these controls.
std::set<std::string> const never_disabled = {
   "drop-down",     "active percentage box", "reactive percentage box",
   "Open Website",  "Check for updates",     "About",
   "E-Mail support"};

// The controls that bit 0x01 enables together. The "Set" names are those enabled_controls makes
// up, so both places must change together.
std::set<std::string> const basic = {"serial-number box",
                                     "Apply",
                                     "Read alarm data",
                                     "Read system config",
                                     "Change power limit",
                                     "Grid profile download",
                                     "Grid profile upload",
                                     "Firmware info",
                                     "Run data",
                                     "Set energy",
                                     "Device info",
                                     "Turn on",
                                     "Turn off",
                                     "Restart",
                                     "Set (active)",
                                     "Set (reactive)"};

// Returns the union of the parts; a name found in several of them is kept once.
std::set<std::string> joined(std::initializer_list<std::set<std::string>> parts)
{
   std::set<std::string> out;
   for (auto const& p : parts)
      out.insert(p.begin(), p.end());
   return out;
}

// The sets are compared for equality, so a control enabled by mistake fails the test just as a
// missing one does. The single-bit rows tie each bit to its controls, 0xE0 shows that the top
// three bits add nothing, and 0x1F (0x01 + 0x02 + 0x04 + 0x08 + 0x10) shows that the bits combine
// as a plain union.
TEST(ControlFlags, EachFlagValueEnablesExactlyItsControls)
{
   struct {
      std::uint8_t flags;
      std::set<std::string> expected;
   } const cases[] = {
      {0x00, never_disabled},
      {0xE0, never_disabled},
      {0x01, joined({never_disabled, basic})},
      {0x10, joined({never_disabled, {"Search"}})},
      {0x02, joined({never_disabled, {"Update dongle BL"}})},
      {0x04, joined({never_disabled, {"Update dongle"}})},
      {0x08, joined({never_disabled, {"Firmware update"}})},
      {0x1F, joined({never_disabled,
                     basic,
                     {"Search", "Update dongle BL", "Update dongle", "Firmware update"}})},
   };
   // A fresh page is built for each row. The flags are cast to int for the failure message because
   // a uint8_t would be streamed as a character.
   for (auto const& c : cases)
      EXPECT_EQ(enabled_controls(c.flags), c.expected) << "flags 0x" << std::hex << int(c.flags);
}

// Both button lists are gathered into one map from label to command and compared as a whole, so a
// missing, additional or renamed button fails as well as a changed command byte.
TEST(ControlFlags, ButtonsSendTheirCommandBytes)
{
   std::map<std::string, int> const expected = {{"Read alarm data", 8},
                                                {"Firmware update", 9},
                                                {"Read system config", 6},
                                                {"Change power limit", 10},
                                                {"Grid profile download", 4},
                                                {"Grid profile upload", 11},
                                                {"Firmware info", 12},
                                                {"Run data", 14},
                                                {"Set energy", 15},
                                                {"Device info", 18},
                                                {"Update dongle", 252},
                                                {"Update dongle BL", 250},
                                                {"Turn on", 1},
                                                {"Turn off", 2},
                                                {"Restart", 3}};
   std::map<std::string, int> actual;
   // Assigning through operator[] keeps the last command when a label occurs twice, so a repeated
   // label shows up only if its final command differs.
   for (auto const& b : ui::data_buttons())
      actual[std::string(b.label)] = b.command;
   for (auto const& b : ui::power_buttons())
      actual[std::string(b.label)] = b.command;
   EXPECT_EQ(actual, expected);
}

// The list is stored row by row: even indexes belong to the left column and odd ones to the right.
// Index 0 is "Read alarm data" and index 1, beside it, is "Firmware update". Inserting a single
// entry would therefore move every later button to the other column.
TEST(ControlFlags, DataColumnsKeepTheirTopToBottomOrder)
{
   auto data = ui::data_buttons();
   std::vector<std::string> left, right;
   for (std::size_t i = 0; i < data.size(); ++i)
      (i % 2 == 0 ? left : right).emplace_back(data[i].label);
   EXPECT_EQ(left, (std::vector<std::string>{"Read alarm data", "Read system config",
                                             "Grid profile download", "Firmware info", "Set energy",
                                             "Update dongle"}));
   EXPECT_EQ(right, (std::vector<std::string>{"Firmware update", "Change power limit",
                                              "Grid profile upload", "Run data", "Device info",
                                              "Update dongle BL"}));
}

}  // namespace

namespace {

// Stands for the view's io_context: posted work queues up and runs when the
// test, playing the UI thread, drains it.
class ui_queue {
public:
   // The queue is changed under the lock because posts may come from a waiting worker thread while
   // the test thread reads it.
   void post(std::function<void()> work)
   {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      changed_.notify_all();
   }

   // Returns true at once if work is already queued, and false if the queue is still empty when
   // the time is up. The work is left in place for run_all. The predicate also covers spurious
   // wake-ups and a post made before the wait began.
   bool wait_for_work(std::chrono::milliseconds timeout)
   {
      std::unique_lock lock(mutex_);
      return changed_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
   }

   std::size_t size()
   {
      std::lock_guard lock(mutex_);
      return queue_.size();
   }

   // Runs the work in the order of posting until the queue is empty, including anything the work
   // itself posts meanwhile.
   void run_all()
   {
      for (;;) {
         std::function<void()> work;
         {
            // The lock covers only taking the item out. If it were still held during work(), a
            // callback that posts again would deadlock, since std::mutex is not recursive.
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
   // The constructor returns only once the thread owns the mutex, so a test can send messages
   // right after it and be sure that the dialog counts as open.
   explicit open_dialog(std::mutex& m)
      : thread_([this, &m] {
           std::lock_guard lock(m);
           taken_.release();
           // The thread blocks here with the lock still held, until answer() lets it finish and
           // the guard unlocks.
           answered_.acquire();
        })
   {
      taken_.acquire();
   }
   // Because of the join, the UI lock has been released by this thread when answer() returns. A
   // second call would fail, as the thread can be joined only once.
   void answer()
   {
      answered_.release();
      thread_.join();
   }
   // Covers a test that leaves early through a failed ASSERT: destroying a std::thread that is
   // still joinable would terminate the program.
   ~open_dialog()
   {
      if (thread_.joinable())
         answer();
   }

private:
   // The semaphores must be declared before thread_. Members are built in declaration order, and
   // the thread uses both as soon as it starts.
   std::binary_semaphore taken_{0};
   std::binary_semaphore answered_{0};
   std::thread thread_;
};

class ControlsRefresh : public ::testing::Test {
protected:
   // A waiting thread may still be letting go of the UI lock after its post
   // ran; the lock must outlive that.
   void TearDown() override { std::lock_guard lock(ui_mutex); }

   // Plays the arrival of one message with the given flags. The first callback stands for posting
   // to the UI thread, and the second only records the flags where the real page would be built.
   void message0(std::uint8_t flags)
   {
      ui::request_controls(
         {ui_mutex, claim, pending, msg_shown},
         [this](std::function<void()> w) { ui.post(std::move(w)); },
         [this](std::uint8_t f) { built.push_back(f); }, flags);
   }

   std::mutex ui_mutex;
   // Starts at one, meaning free. A test probes it with try_acquire: success means that no waiting
   // thread holds it.
   std::binary_semaphore claim{1};
   std::atomic<std::uint8_t> pending{0};
   std::atomic<bool> msg_shown{false};
   ui_queue ui;
   // Filled while run_all executes the posted work on the test's own thread, hence no lock.
   std::vector<std::uint8_t> built;  // UI thread only
};

// The queue size is read without any wait, so the post must already have happened when
// request_controls returns.
TEST_F(ControlsRefresh, WithoutADialogThePageIsPostedAtOnce)
{
   // Set beforehand so that the check below can see the request clear it.
   msg_shown = true;
   message0(0x1F);
   EXPECT_FALSE(msg_shown);
   EXPECT_EQ(ui.size(), 1u);
   ui.run_all();
   EXPECT_EQ(built, std::vector<std::uint8_t>{0x1F});
   EXPECT_TRUE(claim.try_acquire()) << "no waiting thread may hold the claim";
}

// The first message starts the wait, and the two later ones only replace the flags it will use.
// Three messages, 0x01, 0x10 and 0x1F, thus end in a single build with 0x1F.
TEST_F(ControlsRefresh, WhileADialogIsOpenOneRebuildFollowsWithTheNewestFlags)
{
   open_dialog dialog(ui_mutex);
   msg_shown = true;
   message0(0x01);
   EXPECT_FALSE(msg_shown) << "cleared even while the dialog is open";
   message0(0x10);
   message0(0x1F);
   EXPECT_FALSE(ui.wait_for_work(150ms)) << "nothing may replace the dialog";
   EXPECT_FALSE(claim.try_acquire()) << "one waiting thread holds the claim";

   dialog.answer();
   ASSERT_TRUE(ui.wait_for_work(test_support::patience));
   test_support::quiet_period(50ms);  // a second rebuild would be posted by now
   // Checked before draining, because run_all would empty the queue and hide how many rebuilds
   // were posted.
   EXPECT_EQ(ui.size(), 1u);
   ui.run_all();
   EXPECT_EQ(built, std::vector<std::uint8_t>{0x1F});
   EXPECT_TRUE(claim.try_acquire()) << "the claim is given back on the UI thread";
}

// Goes through two full rounds of dialog, message, answer and rebuild. If the claim stayed taken
// after the first round, the second message would find no thread to wait for it.
TEST_F(ControlsRefresh, AMessageAfterTheClaimWasGivenBackStartsAFreshWait)
{
   {
      open_dialog dialog(ui_mutex);
      message0(0x01);
      dialog.answer();
   }
   ASSERT_TRUE(ui.wait_for_work(test_support::patience));
   // Draining here ends the first round: the claim comes back while the posted work runs, so the
   // next message has to come after this call.
   ui.run_all();
   ASSERT_EQ(built, std::vector<std::uint8_t>{0x01});

   open_dialog second(ui_mutex);
   message0(0x04);
   EXPECT_FALSE(ui.wait_for_work(100ms));
   second.answer();
   ASSERT_TRUE(ui.wait_for_work(test_support::patience));
   ui.run_all();
   // The list is not cleared between rounds, so it also proves that the second round did not build
   // 0x01 again.
   EXPECT_EQ(built, (std::vector<std::uint8_t>{0x01, 0x04}));
}

}  // namespace
