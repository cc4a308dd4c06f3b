// The connection loop end to end, in process: searching, the permission
// path, the identification, the relay in both directions and the dispatch
// of application messages, against the control-server simulator and the
// simulated dongle.
#include "link_fixture.hpp"

namespace link_test {
namespace {

using loop = link_loop;

// SetUp leaves the loop unstarted, so each test arranges the dongle first and then calls
// start_loop. Here no device is set: the test relies on the simulated dongle being absent from the
// start.
TEST_F(loop, absent_dongle_is_searched_every_half_second_and_nothing_is_sent)
{
   start_loop();
   ASSERT_TRUE(rec_.wait_count("status:", 3)) << "the loop did not look again";
   auto pages = rec_.entries("status:");
   for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].second, "status:Please connect your Dongle.");
      // A pause can only grow on a loaded machine: its floor holds.
      if (i > 0) {
         // The times are taken when the view's thread runs the posted hook, not when the loop
         // posts it. A stamp that comes late brings the next one closer, so the floor is 450 and
         // not 500.
         auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(pages[i].first -
                                                                          pages[i - 1].first);
         EXPECT_GE(gap.count(), 450) << "the loop waits half a second between passes";
      }
   }
   EXPECT_EQ(dongle_.count("open"), 0u);
   EXPECT_EQ(rec_.count("ask:"), 0u);
   server_->sync();
   EXPECT_TRUE(server_->select(is_event("accepted")).empty());
}

TEST_F(loop, unopenable_dongle_takes_the_permission_path_on_every_pass)
{
   dongle_.set_device("unopenable");
   // The ask_yes_no hook returns this value, with 1 for "OK". It is set before the loop starts so
   // that the very first question gets it.
   ask_answer_ = 1;
   start_loop();
   ASSERT_TRUE(rec_.wait_count("ask:", 3));
   auto questions = rec_.texts("ask:");
   EXPECT_EQ(questions[0],
             "The Dongle has been found but can not be accessed!\n\nYou can either restart this "
             "software as root, or allow access to the Dongle for the current user as described at "
             "https://permissions.test/permissions.html.\n\nOpen the instructions now?");
   // "OK" opens the permissions page each time.
   ASSERT_TRUE(rec_.wait_count("open_url:", 3));
   EXPECT_EQ(rec_.texts("open_url:")[0], "https://permissions.test/permissions.html");
   ask_answer_ = 0;
   // Both counts are taken after the answer has changed. One question may already have picked up
   // the old 1 with its open_url still to come, hence the allowance of one below. Waiting for two
   // more questions means that at least one full pass has run with the answer 0.
   std::size_t opened = rec_.count("open_url:");
   std::size_t asked = rec_.count("ask:");
   ASSERT_TRUE(rec_.wait_count("ask:", asked + 2));
   EXPECT_LE(rec_.count("open_url:"), opened + 1);  // "Cancel" opens nothing
   server_->sync();
   EXPECT_TRUE(server_->select(is_event("accepted")).empty());
}

TEST_F(loop, session_starts_with_identification_then_serial_and_no_relay_before)
{
   // Reports wait before the dongle is even opened: only the gate keeps
   // them behind the two identification requests.
   dongle_.add_input("02 03 a1 a2 a3");
   dongle_.add_input("02 01 b1");
   dongle_.set_device("present");
   start_loop();
   // Four frames are the two identification requests and one relay frame for each waiting report.
   ASSERT_TRUE(server_->wait_count([](server_event const& e) { return e.event == "frame"; }, 4));
   auto frames = server_->frames(1);
   EXPECT_EQ(frames[0].raw, expected_request(253, expected_client_id()));
   EXPECT_EQ(frames[1].raw, expected_request(252, serial()));
   // Route 0, then the report 02 03 a1 a2 a3, its payload padded from 3 to 16 bytes: 13 zero
   // bytes, or 26 hex digits, and 19 bytes in all.
   EXPECT_EQ(frames[2].raw, "000203a1a2a3" + std::string(26, '0'));
   EXPECT_EQ(frames[3].kind, "relay");
   EXPECT_EQ(rec_.texts("status:").front(), "Please connect your Dongle.");
   // Status pages are recorded through a post to the view's thread, so this one may arrive later
   // than the frames and has to be waited for.
   ASSERT_TRUE(rec_.wait_count("status:Connecting to server...", 1));
   EXPECT_EQ(rec_.count("serial_input"), 1u);
}

TEST_F(loop, missing_serial_string_sends_the_empty_serial_request)
{
   ::unlink((dongle_.path() + "/serial").c_str());
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   // Command 252 is fc and the length is 0000. Nothing follows, because an empty payload is
   // already a multiple of 16.
   EXPECT_EQ(server_->frames(1)[1].raw, "01fc0000");
}

TEST_F(loop, input_reports_become_relay_frames_sized_by_their_length_byte)
{
   struct report_case {
      std::uint8_t length_byte;
      std::size_t frame_size;
   };
   // A frame is 3 bytes (route, type, length) plus the payload rounded up to a multiple of 16, at
   // most 64. So 16 gives 3 + 16 = 19, 17 gives 3 + 32 = 35, 49 gives 3 + 64 = 67, and 200 stays
   // at 67. The values sit on both sides of the rounding steps.
   std::vector<report_case> const cases = {{0, 3},   {5, 19},  {16, 19}, {17, 35},
                                           {48, 51}, {49, 67}, {200, 67}};
   std::vector<std::vector<std::uint8_t>> reports;
   for (auto const& c : cases) {
      std::vector<std::uint8_t> report = {0x21, c.length_byte};
      std::size_t payload = std::min<std::size_t>(c.length_byte, 63);
      // The payload counts up from the length byte, so bytes taken from the wrong place or report
      // show up. For 200 it wraps past 255 and ends at 6.
      for (std::size_t i = 0; i < payload; ++i)
         report.push_back(static_cast<std::uint8_t>(c.length_byte + i));
      reports.push_back(report);
      std::string line;
      for (auto b : report)
         line += to_hex(std::vector<std::uint8_t>{b}) + " ";
      dongle_.add_input(line);
   }
   dongle_.set_device("present");
   start_loop();
   ASSERT_TRUE(server_->wait_count(
      [](server_event const& e) { return e.event == "frame" && e.kind == "relay"; }, cases.size()));
   auto relays = server_->select([](server_event const& e) { return e.kind == "relay"; });
   for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE("length byte " + std::to_string(cases[i].length_byte));
      ASSERT_EQ(relays[i].raw.size(), 2 * cases[i].frame_size);
      // Route 0, then the report as read; what lies past it is padding.
      std::string report = "00" + to_hex(reports[i]);
      // For length byte 200 the route and the 65 report bytes make 132 of the frame's 134 hex
      // digits; the last byte is not compared. The min keeps a short frame a plain mismatch.
      EXPECT_EQ(relays[i].raw.substr(0, std::min(report.size(), relays[i].raw.size())),
                report.substr(0, std::min(report.size(), relays[i].raw.size())));
   }
}

TEST_F(loop, dongle_frames_reach_the_device_and_other_routes_are_dropped)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   server_->command("route last 1 7 aabbccddee");
   // Seventeen payload bytes are padded to 32, so the dropped frame must be skipped by its padded
   // size. Skipping only 17 would leave the parser inside the padding, and the next frame would be
   // lost.
   server_->command("route last 2 9 0102030405060708090a0b0c0d0e0f1011");
   server_->command("route last 1 8");
   server_->sync();
   // The frames are handled in order: once the last one is written, the
   // one for route 2 has been dropped.
   ASSERT_TRUE(wait_until([&] { return dongle_.written().size() >= 2; }));
   std::vector<std::string> expected = {
      "07 05 aa bb cc dd ee 00 00 00 00 00 00 00 00 00 00 00",
      "08 00",
   };
   EXPECT_EQ(dongle_.written(), expected);
}

TEST_F(loop, a_stream_cut_at_every_byte_dispatches_each_frame_once)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   // Dongle frame, dropped route-2 frame, three messages, another dongle
   // frame: one TLS record per byte.
   std::string stream = "01"
                        "31"
                        "03"
                        "c1c2c3" +
                        std::string(26, '0') +
                        "02"
                        "00"
                        "11" +
                        std::string(64, '1') +
                        "00"
                        "04"
                        "0001"
                        "01" +
                        std::string(30, '0') +
                        "00"
                        "00"
                        "0000" +
                        "00"
                        "0b"
                        "000c"
                        "280000000001200000000002" +
                        std::string(8, '0') +
                        "01"
                        "32"
                        "00";
   // The padding of the route-2 frame is 11 and not zero, so a skip that ends early meets a route
   // byte that no frame here uses. The stream is 19 + 35 + 20 + 4 + 20 + 3 = 101 bytes, which puts
   // a cut inside every header, payload and padding.
   server_->command("split last 1 " + stream);
   server_->sync();
   ASSERT_TRUE(wait_until([&] { return dongle_.written().size() >= 2; }));
   ASSERT_TRUE(rec_.wait_count("known_ids:", 1));
   std::vector<std::string> written = {"31 03 c1 c2 c3 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                       "32 00"};
   EXPECT_EQ(dongle_.written(), written);
   EXPECT_EQ(rec_.texts("busy:"), std::vector<std::string>{"on"});
   // This zero counts only because known_ids has already arrived: it follows message 0 in the
   // stream, and the check relies on dispatch in stream order.
   EXPECT_EQ(rec_.count("flags:"), 0u);  // message 0 with L = 0 breaks its rule
   EXPECT_EQ(rec_.texts("known_ids:"), std::vector<std::string>{"280000000001200000000002"});
}

// 65535 is the largest length the 16-bit field can hold. With its 4-byte header and one byte of
// padding the frame takes 65540 bytes, while a TLS record carries at most 16384. The dongle frame
// sent after it is read correctly only if that single padding byte is consumed too.
TEST_F(loop, a_message_of_65535_bytes_spans_records_and_the_stream_goes_on)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   std::string payload;
   payload.reserve(2 * 65535);
   for (int i = 0; i < 65535; ++i)
      payload += to_hex(std::vector<std::uint8_t>{static_cast<std::uint8_t>(i * 7)});
   server_->command("message last 3 " + payload);
   server_->command("route last 1 9 01");
   server_->sync();
   ASSERT_TRUE(rec_.wait_count("table:", 1));
   // The hook records the size and the first and last four bytes. The pattern i * 7 starts 00 07
   // 0e 15, and the last four bytes begin at hex digit 2 * 65531.
   EXPECT_EQ(rec_.texts("table:")[0], "65535:00070e15:" + payload.substr(2 * 65531));
   ASSERT_TRUE(wait_until([&] { return dongle_.written().size() == 1; }));
   EXPECT_EQ(dongle_.written()[0], "09 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(loop, application_messages_follow_their_length_rules)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   server_->command("message last 4 01");
   server_->command("message last 4 0000");  // two bytes: ignored
   server_->command("message last 4 02");    // any byte but 1: off
   server_->command("message last 2 00030708");
   server_->command("message last 2 0003");  // status needs four bytes
   server_->command("message last 11 280000000001200000000002");
   server_->command("message last 11 28000000000120000000000200");  // 13 bytes: ignored
   server_->command("message last 12 0102");
   server_->command("message last 12 200000000002526f6f66");
   server_->command("message last 10 00");  // unknown type
   server_->command("message last 0 1f");
   server_->sync();
   // The flags message is sent last, so once it is recorded the earlier ones have been dispatched
   // and the exact lists below are complete.
   ASSERT_TRUE(rec_.wait_count("flags:", 1));
   // Had the two-byte message been accepted, its first byte 00 would have added a second "off".
   EXPECT_EQ(rec_.texts("busy:"), (std::vector<std::string>{"on", "off"}));
   EXPECT_EQ(rec_.texts("status_code:"), std::vector<std::string>{"3"});
   EXPECT_EQ(rec_.texts("known_ids:"), std::vector<std::string>{"280000000001200000000002"});
   // This comes from message 12 with 0102, too short to hold a six-byte id: inverter_entry_of
   // gives no entry and the hook records open_selector. The longer one splits into the id
   // 200000000002 and the name bytes 52 6f 6f 66, "Roof".
   EXPECT_EQ(rec_.count("open_selector"), 1u);
   EXPECT_EQ(rec_.texts("inverter:"), std::vector<std::string>{"200000000002:Roof"});
   EXPECT_EQ(rec_.texts("flags:"), std::vector<std::string>{"31"});
}

TEST_F(loop, dongle_updating_flag_chooses_the_next_status_page_until_the_dongle_opens)
{
   dongle_.set_device("present");
   start_loop();
   wait_identified(1);
   server_->command("message last 9 01");
   server_->sync();
   // The flag must be set before the unplug, or the search could begin with the ordinary page.
   ASSERT_TRUE(wait_until([] { return dongle_updating.load(); }));
   // The dongle goes away: the session ends and the search says why.
   dongle_.set_device("absent");
   // The failing read is what ends the session. The device is made absent first, since otherwise
   // the next pass could open it again at once and no search would be seen.
   dongle_.add_input("fail");
   ASSERT_TRUE(rec_.wait_count("status:Your dongle is updating. Do not disconnect it.", 2));
   // Session state is cleared on the view's thread at the session's end.
   ASSERT_TRUE(rec_.wait_count("clear:", 1));
   EXPECT_EQ(rec_.texts("clear:")[0], "ui");
   dongle_.set_device("present");
   ASSERT_TRUE(server_->wait(is_event("handshake", 2)));
   // A handshake on connection 2 means the dongle has been opened again, and opening it is what
   // resets the flag.
   EXPECT_FALSE(dongle_updating.load());
   EXPECT_EQ(rec_.count("serial_input"), 2u);
}

}  // namespace
}  // namespace link_test
