// The malformed payloads that every JSON reader of the server's messages
// must drop without a message, and the forms that must still parse.
#include "core/json_reader.hpp"
#include "ui/message_readers.hpp"
#include "payload_bytes.hpp"

#include <gtest/gtest.h>

using namespace ui;
using viewers::test::bytes;

namespace {

struct parse_case {
   std::string_view name;
   std::string payload;
   bool parses;
};

class server_json : public ::testing::TestWithParam<parse_case> {};

TEST_P(server_json, parses_only_one_strict_value)
{
   auto const& c = GetParam();
   rapidjson::Document doc;
   auto data = bytes(c.payload);
   EXPECT_EQ(parse_server_json(data.data(), data.size(), doc), c.parses) << c.payload;
}

INSTANTIATE_TEST_SUITE_P(
   payloads, server_json,
   ::testing::Values(
      parse_case{"empty", "", false},
      parse_case{"white_space_only", " \n\t", false},
      parse_case{"bom_only", "\xEF\xBB\xBF", false},
      parse_case{"object", "{}", true},
      parse_case{"object_with_bom", "\xEF\xBB\xBF{}", true},
      parse_case{"partial_bom", "\xEF{}", true},
      parse_case{"bom_twice", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      parse_case{"surrounding_white_space", " \r\n{} \n", true},
      parse_case{"trailing_garbage", "{} x", false},
      parse_case{"two_values", "{}{}", false},
      parse_case{"trailing_comma", "{\"a\":1,}", false},
      parse_case{"single_quotes", "{'a':1}", false},
      parse_case{"comment", "{} // note", false},
      parse_case{"unterminated", "{\"a\":[1,2", false},
      parse_case{"nan", "[NaN]", false},
      parse_case{"raw_nul_inside", std::string("{\"a\":\"x\0y\"}", 11), false},
      // The reader stops at a NUL byte, so a NUL-terminated text parses.
      parse_case{"nul_terminated", std::string("{}\0", 3), true},
      parse_case{"invalid_utf8_passes", "[\"\xFF\xFE\"]", true},
      parse_case{"bare_number", "42", true},
      parse_case{"leading_zero", "[01]", false}),
   [](auto const& info) { return std::string(info.param.name); });

TEST(server_json_text, shown_text_ends_at_nul_and_first_key_counts)
{
   rapidjson::Document doc;
   auto data = bytes(R"({"k":"ab\u0000cd","k":"second","n":3000000000,"f":5.0,"i":-7})");
   ASSERT_TRUE(parse_server_json(data.data(), data.size(), doc));
   EXPECT_EQ(string_member(doc, "k"), "ab");
   EXPECT_EQ(int32_member(doc, "n"), std::nullopt);
   EXPECT_EQ(int32_member(doc, "f"), std::nullopt);
   EXPECT_EQ(int32_member(doc, "i"), -7);
   EXPECT_EQ(string_member(doc, "i"), std::nullopt);
   EXPECT_EQ(find_member(doc, "missing"), nullptr);
}

// Every reader turns down what does not parse or has the wrong root, and
// none of them throws on it.
TEST(server_json_readers, malformed_payloads_give_nothing)
{
   std::vector<std::string> const bad = {
      "", "\xEF\xBB\xBF", "{", "[", "}", "nul", "{} trailing", "[] []", "\"text\"",
      "3", "true", "null", "{\"t\":\"x\"", std::string(1, '\0'),
   };
   for (auto const& text : bad) {
      auto data = bytes(text);
      EXPECT_FALSE(read_table_message(data.data(), data.size())) << text;
      EXPECT_FALSE(read_alarm_message(data.data(), data.size())) << text;
      EXPECT_FALSE(read_form_message(data.data(), data.size())) << text;
      auto selection = bytes("\x07" + text);
      EXPECT_FALSE(read_selection_message(selection.data(), selection.size())) << text;
   }
}

TEST(server_json_readers, wrong_root_types_give_nothing)
{
   // Tables, selections and forms need an object, alarms an array.
   auto array = bytes("[]");
   auto object = bytes("{}");
   EXPECT_FALSE(read_table_message(array.data(), array.size()));
   EXPECT_FALSE(read_form_message(array.data(), array.size()));
   EXPECT_FALSE(read_alarm_message(object.data(), object.size()));
   auto selection = bytes("\x07[]");
   EXPECT_FALSE(read_selection_message(selection.data(), selection.size()));
}


// Nesting beyond the reader's limit is malformed, wherever it sits; a
// message of the largest size, all '[', is turned down like any other.
TEST(server_json_readers, nesting_beyond_the_limit_gives_nothing)
{
   auto const open = [](std::size_t n) { return std::string(n, '['); };
   auto const close = [](std::size_t n) { return std::string(n, ']'); };
   // A table's row object sits 4 deep (table, sections, rows, row): 60
   // more arrays around the rows reach the limit exactly.
   auto const table = [&](std::size_t extra) {
      return R"({"t":"Deep","d":{"S":)" + open(extra) + R"([{"n":"A","v":"1"}])" +
             close(extra) + "}}";
   };
   auto fits = bytes(table(json::max_depth - 4));
   auto beyond = bytes(table(json::max_depth - 3));
   EXPECT_TRUE(read_table_message(fits.data(), fits.size()));
   EXPECT_FALSE(read_table_message(beyond.data(), beyond.size()));

   std::string const brackets(65535, '[');
   std::string const in_table = R"({"t":"x","d":{"S":)" + brackets.substr(20);
   for (auto const* text : {&brackets, &in_table}) {
      auto data = bytes(*text);
      EXPECT_FALSE(read_table_message(data.data(), data.size()));
      EXPECT_FALSE(read_alarm_message(data.data(), data.size()));
      EXPECT_FALSE(read_form_message(data.data(), data.size()));
      auto selection = bytes("\x07" + text->substr(1));
      EXPECT_FALSE(read_selection_message(selection.data(), selection.size()));
   }
   // An alarm list nested one level too deep inside a valid one.
   auto alarms = bytes("[" + open(json::max_depth) + close(json::max_depth) + "]");
   EXPECT_FALSE(read_alarm_message(alarms.data(), alarms.size()));
}

}  // namespace
