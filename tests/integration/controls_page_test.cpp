// The control page with the real program, server simulator and simulated
// dongle: which controls each capability flags byte enables, and the exact
// frame every button puts on the wire.
#include "controls_layout.hpp"

#include <algorithm>

#include <cstdio>

using namespace controls_test;

namespace {

class ControlPage : public app_fixture {
protected:
   // Sends message 0 and waits until the page shows these flags; returns
   // the screenshot that showed them.
   std::unique_ptr<image> show_flags(std::uint8_t flags)
   {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", flags);
      sim_->message(0, hex);
      std::unique_ptr<image> shown;
      bool ok = shows([&](image const& img) {
         if (!page_shown(img))
            return false;
         if (!reference_)
            return true;
         for (auto const& c : page_controls) {
            bool expected = c.mask == 0 || (flags & c.mask) != 0;
            if (looks_enabled(img, *reference_, c.at) != expected)
               return false;
         }
         return serial_box_enabled(img, *reference_) == ((flags & 1) != 0);
      });
      EXPECT_TRUE(ok) << "flags " << hex << " not shown as expected";
      if (!ok && reference_) {
         // Name what is off, for the failure report.
         image img(shot("mismatch"));
         for (auto const& c : page_controls) {
            bool expected = c.mask == 0 || (flags & c.mask) != 0;
            if (looks_enabled(img, *reference_, c.at) != expected)
               ADD_FAILURE() << c.name << " should be " << (expected ? "enabled" : "disabled");
         }
      }
      return std::make_unique<image>(shot(std::string("flags") + hex));
   }

   void take_reference()
   {
      reference_ = show_flags(0x1F);
      ASSERT_TRUE(page_shown(*reference_));
   }

   std::unique_ptr<image> reference_;
};

TEST_F(ControlPage, EachFlagsByteEnablesExactlyItsControls)
{
   start_session();
   take_reference();
   for (std::uint8_t flags : {0x00, 0x01, 0x10, 0x02, 0x04, 0x08, 0xE0, 0x1F})
      show_flags(flags);
}

TEST_F(ControlPage, EveryButtonSendsItsFrameAtOnceAndOnlyOnce)
{
   start_session();
   take_reference();
   using namespace std::chrono;
   std::vector<double> latencies, xdotool_times;
   for (auto const& c : page_controls) {
      if (c.request.empty())
         continue;
      screen_->move(window_, c.at.x, c.at.y);
      auto from = sim_->event_count();
      auto t0 = steady_clock::now();
      screen_->xdotool({"click", "1"});
      auto t_click = steady_clock::now();
      auto got = sim_->wait_requests(from, 1);
      auto t1 = steady_clock::now();
      ASSERT_EQ(got.size(), 1u) << c.name << " sent no request";
      EXPECT_EQ(got[0], c.request) << c.name;
      latencies.push_back(duration<double, std::milli>(t1 - t0).count());
      xdotool_times.push_back(duration<double, std::milli>(t_click - t0).count());
      // A button sends once per click: nothing follows.
      quiet_period(30ms);
      sim_->sync();
      EXPECT_EQ(sim_->requests_since(from).size(), 1u) << c.name;
   }
   // The same once more with the release sent straight to the window, so
   // that the time is the program's and the network's alone.
   std::vector<double> direct;
   for (int i = 0; i < 20; ++i) {
      auto const& turn_on = page_controls[14];
      screen_->move(window_, turn_on.at.x, turn_on.at.y);
      screen_->connection().send_button(std::stoul(window_), turn_on.at.x, turn_on.at.y, true);
      auto from = sim_->event_count();
      auto t0 = steady_clock::now();
      screen_->connection().send_button(std::stoul(window_), turn_on.at.x, turn_on.at.y, false);
      auto got = sim_->wait_requests(from, 1);
      auto t1 = steady_clock::now();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], turn_on_frame);
      direct.push_back(duration<double, std::milli>(t1 - t0).count());
   }
   std::sort(direct.begin(), direct.end());
   // Every release sent its frame; how soon is for a person to read (a
   // loaded machine is slower).
   std::printf("release event to frame at the server: median %.1f ms, max %.1f ms\n",
               direct[direct.size() / 2], direct.back());

   std::sort(latencies.begin(), latencies.end());
   std::sort(xdotool_times.begin(), xdotool_times.end());
   std::printf("click to frame at the server (xdotool included): median %.1f ms, max %.1f ms;"
               " the xdotool run alone: median %.1f ms\n",
               latencies[latencies.size() / 2], latencies.back(),
               xdotool_times[xdotool_times.size() / 2]);
}

TEST_F(ControlPage, LinksOpenInTheBrowserAndSendNothing)
{
   auto from = start_session();
   take_reference();
   click(page_controls[19].at);  // Open Website
   click(page_controls[22].at);  // E-Mail support
   ASSERT_TRUE(eventually([&] { return recorder_->calls().size() == 2; }));
   auto calls = recorder_->calls();
   EXPECT_EQ(calls[0], std::vector<std::string>{"https://www.example.com/site"});
   EXPECT_EQ(calls[1], std::vector<std::string>{"mailto://help@example.com"});
   sim_->sync();
   EXPECT_TRUE(sim_->requests_since(from).empty());
}

TEST_F(ControlPage, DisabledButtonsSendNothingWhileEnterInAPercentageBoxStillSends)
{
   start_session();
   take_reference();
   show_flags(0x00);
   auto from = sim_->event_count();
   for (auto const& c : page_controls)
      if (c.mask != 0)
         click(c.at);
   // The percentage boxes are never disabled: Enter sends even now.
   click(active_percent_box);
   screen_->key("Return");
   auto got = sim_->wait_requests(from, 1);
   // Nothing more comes of the clicks on the disabled buttons.
   quiet_period(200ms);
   sim_->sync();
   got = sim_->requests_since(from);
   ASSERT_EQ(got.size(), 1u);
   EXPECT_EQ(got[0], frame20("010d000203e8"));
}

}  // namespace
