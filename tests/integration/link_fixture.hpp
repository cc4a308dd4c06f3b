// Fixture for the in-process tests of the connection loop: the real core
// (loop, TLS session, relay, stream parser) runs against the control-server
// simulator and the simulated dongle, with a headless view whose hooks
// record what the user would see.
#pragma once

#include <sys/utsname.h>

#include <future>

#include "core/connloop.hpp"
#include "core/headless_view.hpp"
#include "core/tls_session.hpp"
#include "link_peers.hpp"

#include <semaphore>

namespace link_test {

// What the hooks saw, in order, with the time each arrived.
class recorder {
public:
   void add(std::string text)
   {
      std::lock_guard lock(mutex_);
      entries_.push_back({clock::now(), std::move(text)});
   }

   // The texts of the entries that start with the prefix, prefix removed.
   std::vector<std::string> texts(std::string const& prefix) const
   {
      std::vector<std::string> out;
      for (auto const& e : entries(prefix))
         out.push_back(e.second.substr(prefix.size()));
      return out;
   }

   std::vector<std::pair<clock::time_point, std::string>> entries(std::string const& prefix) const
   {
      std::lock_guard lock(mutex_);
      std::vector<std::pair<clock::time_point, std::string>> out;
      for (auto const& e : entries_)
         if (e.second.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
      return out;
   }

   std::size_t count(std::string const& prefix) const { return entries(prefix).size(); }

   bool wait_count(std::string const& prefix, std::size_t n,
                   std::chrono::milliseconds limit = patience) const
   {
      return wait_until([&] { return count(prefix) >= n; }, limit);
   }

private:
   mutable std::mutex mutex_;
   std::vector<std::pair<clock::time_point, std::string>> entries_;
};

// A route-1 frame's report as the simulator records the write: type, length
// byte, payload padded with zeros to a multiple of 16, in spaced hex.
inline std::string expected_dongle_write(std::uint8_t type, std::vector<std::uint8_t> payload)
{
   std::vector<std::uint8_t> report = {type, static_cast<std::uint8_t>(payload.size())};
   report.insert(report.end(), payload.begin(), payload.end());
   while ((report.size() - 2) % 16 != 0)
      report.push_back(0);
   std::string out;
   for (auto b : report)
      out += (out.empty() ? "" : " ") + to_hex(std::vector<std::uint8_t>{b});
   return out;
}

inline std::string expected_client_id()
{
   utsname u{};
   char host[256] = {};
   EXPECT_EQ(::uname(&u), 0);
   EXPECT_EQ(::gethostname(host, sizeof host), 0);
   return std::string("Linux ") + u.sysname + " " + u.release +
          "/Zovik-Watt-Lane-2025-05-11-19:05:49/" + host;
}

// A request frame as the server must receive it: 01, command, 16-bit
// big-endian length, payload, zeros up to a multiple of 16.
inline std::string expected_request(std::uint8_t command, std::string const& payload)
{
   std::vector<std::uint8_t> frame = {1, command, static_cast<std::uint8_t>(payload.size() >> 8),
                                      static_cast<std::uint8_t>(payload.size() & 0xFF)};
   frame.insert(frame.end(), payload.begin(), payload.end());
   while ((frame.size() - 4) % 16 != 0)
      frame.push_back(0);
   return to_hex(frame);
}

class link_loop : public ::testing::Test {
protected:
   void SetUp() override
   {
      ASSERT_TRUE(simulated_dongle_loaded())
         << "run with the simulated dongle first on LD_LIBRARY_PATH (ctest does this)";
      server_ = start_simulator(logs_.path());
      dongle_.set_serial("SIM0001234");
      for (auto const& [key, value] : link_settings(server_->port(), dongle_.path()))
         ::setenv(key.c_str(), value.c_str(), 1);
      install_hooks();
      ui_ = std::thread([view = view_] { view->run(); });
   }

   void TearDown() override
   {
      stop_loop();
      view_->stop();
      if (ui_.joinable())
         ui_.join();
      // Work the loop posted just before it ended (the end-of-session
      // clearing) may still wait in the view's queue, holding the view; run
      // it here so that nothing keeps the view alive after the test.
      view_->io_context().restart();
      view_->io_context().poll();
      loop_hooks<headless_view> = {};
   }

   void start_loop()
   {
      loop_done_ = std::async(std::launch::async, [this] { run_connection_loop(view_, &stop_); });
   }

   // Ends the loop: no dongle, the session closed; fails the test when the
   // loop does not come back.
   void stop_loop()
   {
      if (!loop_done_.valid())
         return;
      stop_ = true;
      dongle_.set_device("absent");
      auto deadline = clock::now() + patience;
      while (loop_done_.wait_for(20ms) != std::future_status::ready) {
         close_session();
         if (clock::now() > deadline) {
            ADD_FAILURE() << "the connection loop does not stop";
            std::abort();
         }
      }
      loop_done_.get();
   }

   // Runs work on the view's thread and waits for it.
   template <typename F>
   auto on_ui(F work)
   {
      std::packaged_task<decltype(work())()> task(std::move(work));
      auto result = task.get_future();
      view_->post([&task] { task(); });
      if (result.wait_for(patience) != std::future_status::ready)
         throw wait_timeout("the view's thread did not run the work");
      return result.get();
   }

   // Waits for the n-th accepted connection to identify itself (two frames).
   void wait_identified(int conn)
   {
      ASSERT_TRUE(server_->wait_count(
         [&](server_event const& e) { return e.event == "frame" && e.conn == conn; }, 2))
         << "connection " << conn << " did not identify itself"
         << server_->connections_seen(0);
   }

   std::string serial() const { return "SIM0001234"; }

   void install_hooks()
   {
      auto& h = loop_hooks<headless_view>;
      h = {};
      h.post_status_page = [this](std::shared_ptr<headless_view> const& view, char const* text) {
         view->post([this, t = std::string(text)] { rec_.add("status:" + t); });
      };
      h.ask_yes_no = [this](std::shared_ptr<headless_view> const&, char const* text) {
         rec_.add(std::string("ask:") + text);
         return ask_answer_.load();
      };
      h.open_url = [this](char const* text, std::uint16_t length) {
         rec_.add("open_url:" + std::string(text, length));
      };
      h.error_dialog_on_ui = [this](std::shared_ptr<headless_view> const&, char const* text,
                                    std::counting_semaphore<1>& done) {
         rec_.add(std::string("error:") + text);
         done.release();
      };
      h.ensure_serial_input = [this](std::shared_ptr<headless_view> const&) {
         rec_.add("serial_input");
      };
      h.clear_session_on_ui = [this](std::shared_ptr<headless_view> const&) {
         rec_.add(std::string("clear:") +
                  (std::this_thread::get_id() == ui_.get_id() ? "ui" : "other"));
      };
      h.message_table_for = [this](std::shared_ptr<headless_view> const&) {
         auto record = [this](std::string name) {
            return [this, name](payload_view p) {
               rec_.add(name + to_hex(std::vector<std::uint8_t>(p.begin(), p.end())));
            };
         };
         return message_table{
            {message::capability_flags, length_rule::exactly_1,
             [this](payload_view p) { rec_.add("flags:" + std::to_string(p[0])); }},
            {message::status_code, length_rule::exactly_4,
             [this](payload_view p) {
                rec_.add("status_code:" + std::to_string(status_code_of(p)));
             }},
            {message::table, length_rule::any,
             [this](payload_view json) {
                rec_.add("table:" + std::to_string(json.size()) + ":" +
                         to_hex(std::vector<std::uint8_t>(
                            json.begin(), json.begin() + std::min<std::size_t>(json.size(), 4))) +
                         ":" +
                         to_hex(std::vector<std::uint8_t>(
                            json.end() - std::min<std::size_t>(json.size(), 4), json.end())));
             }},
            {message::busy, length_rule::exactly_1,
             [this](payload_view p) {
                rec_.add(std::string("busy:") + (p[0] == 1 ? "on" : "off"));
             }},
            {message::dongle_updating, length_rule::exactly_1, on_dongle_updating},
            {message::known_ids, length_rule::multiple_of_6, record("known_ids:")},
            {message::inverter, length_rule::any,
             [this](payload_view p) {
                if (auto entry = inverter_entry_of(p))
                   rec_.add("inverter:" +
                            to_hex(std::vector<std::uint8_t>(entry->id.begin(), entry->id.end())) +
                            ":" + entry->name);
                else
                   rec_.add("open_selector");
             }},
         };
      };
   }

   temp_dir logs_;
   sim_dongle dongle_;
   std::unique_ptr<simulator> server_;
   std::shared_ptr<headless_view> view_ = std::make_shared<headless_view>();
   std::thread ui_;
   std::atomic<bool> stop_{false};
   std::future<void> loop_done_;
   std::atomic<int> ask_answer_{0};
   recorder rec_;
};

}  // namespace link_test
