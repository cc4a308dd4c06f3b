#include "core/message_dispatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/server_stream.hpp"
#include "core/shared_flags.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

std::string text_of(payload_view data) { return std::string(data.begin(), data.end()); }

// Handlers that write down each call as one line of text.
struct recording_handlers {
   std::vector<std::string> calls;
   message_handlers handlers;

   recording_handlers()
   {
      auto& c = calls;
      handlers.capability_flags = [&c](std::uint8_t f) { c.push_back("flags " + std::to_string(f)); };
      handlers.status_code = [&c](std::uint16_t code) { c.push_back("status " + std::to_string(code)); };
      handlers.table = [&c](payload_view d) { c.push_back("table " + text_of(d)); };
      handlers.busy = [&c](bool on) { c.push_back(on ? "busy on" : "busy off"); };
      handlers.selection_dialog = [&c](payload_view d) { c.push_back("select " + std::to_string(d.size())); };
      handlers.alarms = [&c](payload_view d) { c.push_back("alarms " + text_of(d)); };
      handlers.open_url = [&c](payload_view d) { c.push_back("url " + text_of(d)); };
      handlers.form = [&c](payload_view d) { c.push_back("form " + text_of(d)); };
      handlers.dongle_updating = [&c](bool on) { c.push_back(on ? "updating" : "not updating"); };
      handlers.known_ids = [&c](bytes ids) { c.push_back("ids " + std::to_string(ids.size() / 6)); };
      handlers.open_selector = [&c] { c.push_back("selector"); };
      handlers.inverter_entry = [&c](inverter_id id, std::string name) {
         c.push_back("inverter " + id_display_text(id) + "|" + name);
      };
   }
};

struct dispatch_case {
   std::uint8_t type;
   bytes payload;
   char const* expected;  // nullptr: ignored
};

TEST(message_dispatch, types_and_length_rules)
{
   bytes const roof = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78, ' ', 'R', 'o', 'o', 'f'};
   dispatch_case const cases[] = {
      {0, {0x2B}, "flags 43"},
      {0, {}, nullptr},
      {0, {1, 2}, nullptr},
      {2, {0x00, 0x03, 0xAA, 0xBB}, "status 3"},
      {2, {0x01, 0x02, 0x00, 0x00}, "status 258"},
      {2, {0x00, 0x03}, nullptr},
      {2, {0x00, 0x03, 0, 0, 0}, nullptr},
      {3, {'[', ']'}, "table []"},
      {3, {}, "table "},
      {4, {1}, "busy on"},
      {4, {0}, "busy off"},
      {4, {2}, "busy off"},
      {4, {1, 1}, nullptr},
      {5, {7, '{', '}'}, "select 3"},
      {6, {'[', ']'}, "alarms []"},
      {7, {'h', 't', 't', 'p'}, "url http"},
      {8, {'{', '}'}, "form {}"},
      {9, {0}, "not updating"},
      {9, {5}, "updating"},
      {9, {}, nullptr},
      {11, {}, "ids 0"},
      {11, bytes(12, 1), "ids 2"},
      {11, bytes(13, 1), nullptr},
      {11, bytes(5, 1), nullptr},
      {12, {}, "selector"},
      {12, {1, 2, 3, 4, 5}, "selector"},
      {12, {0x11, 0x60, 0x12, 0x34, 0x56, 0x78}, "inverter 116012345678|"},
      {12, roof, "inverter 116012345678| Roof"},
      {12, {0x28, 0, 0, 0, 0, 0, 'X'}, "inverter A00000000-110|X"},
      {1, {1}, nullptr},
      {10, {1}, nullptr},
      {13, {}, nullptr},
      {255, {1, 2, 3, 4}, nullptr},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.payload.size()) + " bytes");
      recording_handlers rec;
      dispatch_server_message(rec.handlers, c.type, c.payload);
      if (c.expected)
         EXPECT_EQ(rec.calls, std::vector<std::string>{c.expected});
      else
         EXPECT_TRUE(rec.calls.empty());
   }
}

TEST(message_dispatch, empty_handlers_ignore_messages)
{
   message_handlers const none;
   for (int type = 0; type < 256; ++type)
      for (std::size_t size : {0, 1, 4, 6, 12})
         EXPECT_NO_THROW(dispatch_server_message(none, static_cast<std::uint8_t>(type), bytes(size, 1)));
}

TEST(message_dispatch, posted_messages_get_their_own_copy)
{
   bytes kept_ids;
   std::string kept_name;
   message_handlers handlers;
   handlers.known_ids = [&](bytes ids) { kept_ids = std::move(ids); };
   handlers.inverter_entry = [&](inverter_id, std::string name) { kept_name = std::move(name); };

   bytes buffer(12, 0x28);
   dispatch_server_message(handlers, message::known_ids, buffer);
   bytes entry = {1, 2, 3, 4, 5, 6, 'N', 'o', 'r', 't', 'h'};
   dispatch_server_message(handlers, message::inverter, entry);

   // The frame buffer is reused for the next frame once the call returns.
   std::fill(buffer.begin(), buffer.end(), 0);
   std::fill(entry.begin(), entry.end(), 0);
   EXPECT_EQ(kept_ids, bytes(12, 0x28));
   EXPECT_EQ(kept_name, "North");
}

TEST(message_dispatch, default_handlers_set_the_updating_flag)
{
   auto const handlers = default_message_handlers();
   dongle_updating = false;
   dispatch_server_message(handlers, message::dongle_updating, bytes{3});
   EXPECT_TRUE(dongle_updating);
   dispatch_server_message(handlers, message::dongle_updating, bytes{3, 3});
   EXPECT_TRUE(dongle_updating);
   dispatch_server_message(handlers, message::dongle_updating, bytes{0});
   EXPECT_FALSE(dongle_updating);
   // Everything else is left to the UI.
   EXPECT_NO_THROW(dispatch_server_message(handlers, message::capability_flags, bytes{1}));
}

TEST(message_dispatch, busy_bar_changes)
{
   struct busy_case { bool active; double value; std::optional<double> change; };
   busy_case const cases[] = {
      {true, 0.0, 0.05}, {true, 0.05, std::nullopt}, {false, 0.05, 0.0}, {false, 0.0, std::nullopt},
   };
   for (auto const& c : cases)
      EXPECT_EQ(busy_bar_change(c.active, c.value), c.change);
}

TEST(message_dispatch, from_the_stream_with_a_failing_handler)
{
   recording_handlers rec;
   rec.handlers.table = [](payload_view) { throw std::runtime_error("table does not parse"); };

   bytes const stream = {
      0, 3, 0, 1, '[', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // table that fails
      0, 0, 0, 0,                                                    // flags, L = 0: ignored
      0, 2, 0, 4, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // status code 5
      0, 11, 0, 0,                                                   // known ids, none
   };
   server_stream_state state;
   server_stream_sink const sink{nullptr, [&](std::uint8_t type, payload_view payload) {
                                    dispatch_server_message(rec.handlers, type, payload);
                                 }};
   feed_server_stream(state, stream.data(), stream.size(), sink);
   EXPECT_EQ(rec.calls, (std::vector<std::string>{"status 5", "ids 0"}));
}

}  // namespace
