/*
 * Checks how a server message is matched to a table row by type and length, and what its handler
 * then gets from the payload. The main case list runs against recording_table, whose handlers
 * append text to a list, so a test compares that list with the calls it expects and an empty list
 * means the message was ignored. Other tests build small tables of their own, call a payload
 * helper directly, or send raw stream bytes through the frame parser into the dispatcher, which
 * covers the whole path from bytes to handler.
 */
#include "core/message_dispatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/connloop.hpp"
#include "core/server_stream.hpp"
#include "core/shared_flags.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

std::string text_of(payload_view data) { return std::string(data.begin(), data.end()); }

// A table with the program's length rules whose handlers write down each
// call as one line of text.
struct recording_table {
   // The handlers stored in table hold references to this vector, so it must live as long as they
   // can be called.
   std::vector<std::string> calls;
   message_table table;

   recording_table()
   {
      auto& c = calls;
      // Builds the rows for payloads that are logged as text: name, size, then content. The
      // payload "[]" gives "table 2 []", and an empty one gives "table 0 " with the space left at
      // the end.
      auto row = [&c](std::uint8_t type, length_rule rule, std::string name) {
         return message_row{type, rule, [&c, name](payload_view d) {
                               c.push_back(name + " " + std::to_string(d.size()) + " " +
                                           text_of(d));
                            }};
      };
      // The one-byte handlers read d[0] without looking at the size. They rely on exactly_1
      // turning away an empty payload before the call, so loosening a rule here means adding a
      // check to its handler.
      table = {
         {message::capability_flags, length_rule::exactly_1,
          [&c](payload_view d) { c.push_back("flags " + std::to_string(d[0])); }},
         {message::status_code, length_rule::exactly_4,
          [&c](payload_view d) { c.push_back("status " + std::to_string(status_code_of(d))); }},
         row(message::table, length_rule::any, "table"),
         {message::busy, length_rule::exactly_1,
          [&c](payload_view d) { c.push_back("busy " + std::to_string(d[0])); }},
         row(message::selection_dialog, length_rule::any, "select"),
         row(message::alarms, length_rule::any, "alarms"),
         row(message::open_url, length_rule::any, "url"),
         row(message::form, length_rule::any, "form"),
         {message::dongle_updating, length_rule::exactly_1,
          [&c](payload_view d) { c.push_back("updating " + std::to_string(d[0])); }},
         {message::known_ids, length_rule::multiple_of_6,
          [&c](payload_view d) { c.push_back("ids " + std::to_string(d.size() / 6)); }},
         {message::inverter, length_rule::any,
          [&c](payload_view d) {
             // A payload shorter than the six id bytes yields no entry and is logged as
             // "selector". Exactly six bytes are an entry with an empty name.
             if (auto entry = inverter_entry_of(d))
                c.push_back("inverter " + id_display_text(entry->id) + "|" + entry->name);
             else
                c.push_back("selector");
          }},
      };
   }
   // The handlers of a copy would still write into the original's calls, so copying is ruled out.
   recording_table(recording_table const&) = delete;
};

struct dispatch_case {
   std::uint8_t type;
   bytes payload;
   char const* expected;  // nullptr: ignored
};

TEST(message_dispatch, types_and_length_rules)
{
   bytes const roof = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78, ' ', 'R', 'o', 'o', 'f'};
   // A status code is the first two bytes, high byte first: 0x01 0x02 is 1 * 256 + 2 = 258, and
   // the last two bytes do not change it. For known ids 0 and 12 bytes pass as multiples of 6,
   // while 5 and 13 are refused. Types 1, 10, 13 and 255 have no row.
   dispatch_case const cases[] = {
      {0, {0x2B}, "flags 43"},
      {0, {}, nullptr},
      {0, {1, 2}, nullptr},
      {2, {0x00, 0x03, 0xAA, 0xBB}, "status 3"},
      {2, {0x01, 0x02, 0x00, 0x00}, "status 258"},
      {2, {0x00, 0x03}, nullptr},
      {2, {0x00, 0x03, 0, 0, 0}, nullptr},
      {3, {'[', ']'}, "table 2 []"},
      {3, {}, "table 0 "},
      {4, {1}, "busy 1"},
      {4, {0}, "busy 0"},
      {4, {2}, "busy 2"},
      {4, {1, 1}, nullptr},
      {5, {'7', '{', '}'}, "select 3 7{}"},
      {6, {'[', ']'}, "alarms 2 []"},
      {7, {'h', 't', 't', 'p'}, "url 4 http"},
      {8, {'{', '}'}, "form 2 {}"},
      {9, {5}, "updating 5"},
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
      SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.payload.size()) +
                   " bytes");
      // A new table for each case keeps calls from an earlier case out of the comparison.
      recording_table rec;
      dispatch_server_message(rec.table, c.type, c.payload);
      // The length check has to agree with the dispatch. It is also false for a type that has no
      // row, whatever the size.
      EXPECT_EQ(message_length_ok(rec.table, c.type, c.payload.size()), c.expected != nullptr);
      if (c.expected)
         EXPECT_EQ(rec.calls, std::vector<std::string>{c.expected});
      else
         EXPECT_TRUE(rec.calls.empty());
   }
}

TEST(message_dispatch, missing_rows_and_empty_handlers_ignore_messages)
{
   message_table const none;
   message_table empty_handlers;
   // Calling an empty std::function throws std::bad_function_call, so the dispatcher must test the
   // handler before using it.
   for (int type = 0; type < 256; ++type)
      empty_handlers.push_back({static_cast<std::uint8_t>(type), length_rule::any, nullptr});
   for (int type = 0; type < 256; ++type)
      for (std::size_t size : {0, 1, 4, 6, 12}) {
         EXPECT_NO_THROW(
            dispatch_server_message(none, static_cast<std::uint8_t>(type), bytes(size, 1)));
         EXPECT_NO_THROW(dispatch_server_message(empty_handlers, static_cast<std::uint8_t>(type),
                                                 bytes(size, 1)));
      }
}

// The second message is two bytes long, which the first row refuses and the second row would
// accept. It must be dropped, not passed on to the later row.
TEST(message_dispatch, the_first_row_of_a_type_counts)
{
   std::vector<std::string> calls;
   message_table const table = {
      {message::busy, length_rule::exactly_1, [&](payload_view) { calls.push_back("first"); }},
      {message::busy, length_rule::any, [&](payload_view) { calls.push_back("second"); }},
   };
   dispatch_server_message(table, message::busy, bytes{1});
   dispatch_server_message(table, message::busy, bytes{1, 1});
   EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(message_dispatch, inverter_entries_get_their_own_copy)
{
   bytes entry = {1, 2, 3, 4, 5, 6, 'N', 'o', 'r', 't', 'h'};
   auto kept = inverter_entry_of(entry);
   // The frame buffer is reused for the next frame once the call returns.
   std::fill(entry.begin(), entry.end(), 0);
   ASSERT_TRUE(kept);
   EXPECT_EQ(kept->id, (inverter_id{1, 2, 3, 4, 5, 6}));
   EXPECT_EQ(kept->name, "North");
}

TEST(message_dispatch, message_9_sets_the_updating_flag)
{
   message_table const table = {
      {message::dongle_updating, length_rule::exactly_1, on_dongle_updating}};
   // The flag is shared by the whole program, so the test sets its own starting value. Any nonzero
   // byte, here 3, switches it on, a message of the wrong length leaves it as it was, and 0
   // switches it off.
   dongle_updating = false;
   dispatch_server_message(table, message::dongle_updating, bytes{3});
   EXPECT_TRUE(dongle_updating);
   dispatch_server_message(table, message::dongle_updating, bytes{0, 0});
   EXPECT_TRUE(dongle_updating);
   dispatch_server_message(table, message::dongle_updating, bytes{0});
   EXPECT_FALSE(dongle_updating);
}

TEST(message_dispatch, busy_bar_changes)
{
   struct busy_case {
      bool active;
      double value;
      std::optional<double> change;
   };
   // A value comes back only when the bar has to move: to 0.05 when work starts and to 0 when it
   // ends. nullopt means that it already stands where it should.
   busy_case const cases[] = {
      {true, 0.0, 0.05},
      {true, 0.05, std::nullopt},
      {false, 0.05, 0.0},
      {false, 0.0, std::nullopt},
   };
   for (auto const& c : cases)
      EXPECT_EQ(busy_bar_change(c.active, c.value), c.change);
}

TEST(message_dispatch, from_the_stream_with_a_failing_handler)
{
   recording_table rec;
   // Index 2 is the message::table row in the order recording_table lists them. Moving rows there
   // would make another handler throw.
   rec.table[2].handler = [](payload_view) { throw std::runtime_error("table does not parse"); };

   bytes const stream = {
      0, 3,  0, 1, '[', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // table that fails
      0, 0,  0, 0,                                                    // flags, L = 0: ignored
      0, 2,  0, 4, 0,   5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // status code 5
      0, 11, 0, 0,                                                    // known ids, none
   };
   server_stream_state state;
   // The stream holds only route 0 frames, so the dongle report function can stay empty.
   server_stream_sink const sink{nullptr, [&](std::uint8_t type, payload_view payload) {
                                    dispatch_server_message(rec.table, type, payload);
                                 }};
   feed_server_stream(state, stream.data(), stream.size(), sink);
   EXPECT_EQ(rec.calls, (std::vector<std::string>{"status 5", "ids 0"}));
}

}  // namespace
