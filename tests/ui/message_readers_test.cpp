// The readers of the JSON server messages: what every reader must drop, and
// the table, alarm, selection and form messages read into their records.
#include "core/json_reader.hpp"
#include "payload_bytes.hpp"
#include "ui/message_readers.hpp"

#include <gtest/gtest.h>

using namespace ui;
using ui_test::bytes;

// The malformed payloads that every JSON reader of the server's messages
// must drop without a message, and the forms that must still parse.
namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table. The payload is a std::string because some cases contain NUL
// bytes.
struct parse_case {
   std::string_view name;
   std::string payload;
   bool parses;
};

class server_json : public ::testing::TestWithParam<parse_case> {};

// Strict means one complete JSON value with nothing but white space around it. The kind of value
// does not matter at this level: a bare 42 parses, and turning down a wrong root is left to the
// individual readers.
TEST_P(server_json, parses_only_one_strict_value)
{
   auto const& c = GetParam();
   rapidjson::Document doc;
   auto data = bytes(c.payload);
   EXPECT_EQ(parse_server_json(data.data(), data.size(), doc), c.parses) << c.payload;
}

// One leading byte order mark is skipped, a second one is an error, and a lone first byte of the
// mark is tolerated. The cases with a NUL pass their length explicitly, since a plain literal
// would end at the NUL and test something else. String bytes are not checked for valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
   payloads, server_json,
   ::testing::Values(
      parse_case{"empty", "", false}, parse_case{"white_space_only", " \n\t", false},
      parse_case{"bom_only", "\xEF\xBB\xBF", false}, parse_case{"object", "{}", true},
      parse_case{"object_with_bom", "\xEF\xBB\xBF{}", true},
      parse_case{"partial_bom", "\xEF{}", true},
      parse_case{"bom_twice", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      parse_case{"surrounding_white_space", " \r\n{} \n", true},
      parse_case{"trailing_garbage", "{} x", false}, parse_case{"two_values", "{}{}", false},
      parse_case{"trailing_comma", "{\"a\":1,}", false},
      parse_case{"single_quotes", "{'a':1}", false}, parse_case{"comment", "{} // note", false},
      parse_case{"unterminated", "{\"a\":[1,2", false}, parse_case{"nan", "[NaN]", false},
      parse_case{"raw_nul_inside", std::string("{\"a\":\"x\0y\"}", 11), false},
      // The reader stops at a NUL byte, so a NUL-terminated text parses.
      parse_case{"nul_terminated", std::string("{}\0", 3), true},
      parse_case{"invalid_utf8_passes", "[\"\xFF\xFE\"]", true},
      parse_case{"bare_number", "42", true}, parse_case{"leading_zero", "[01]", false}),
   [](auto const& info) { return std::string(info.param.name); });

TEST(server_json_text, shown_text_ends_at_nul_and_first_key_counts)
{
   rapidjson::Document doc;
   auto data = bytes(R"({"k":"ab\u0000cd","k":"second","n":3000000000,"f":5.0,"i":-7})");
   ASSERT_TRUE(parse_server_json(data.data(), data.size(), doc));
   EXPECT_EQ(string_member(doc, "k"), "ab");
   // 3000000000 is above 2147483647, the largest 32-bit signed value, and is refused instead of
   // wrapped.
   EXPECT_EQ(int32_member(doc, "n"), std::nullopt);
   // 5.0 is written as a fraction and does not count as an integer, although its value is whole.
   EXPECT_EQ(int32_member(doc, "f"), std::nullopt);
   EXPECT_EQ(int32_member(doc, "i"), -7);
   EXPECT_EQ(string_member(doc, "i"), std::nullopt);
   EXPECT_EQ(find_member(doc, "missing"), nullptr);
}

// Every reader turns down what does not parse or has the wrong root, and
// none of them throws on it.
TEST(server_json_readers, malformed_payloads_give_nothing)
{
   // Two kinds are mixed here: broken texts such as "{" or "nul", and well-formed values such as 3
   // or "null" whose root no reader takes. Empty objects and arrays are absent because some
   // readers accept them.
   std::vector<std::string> const bad = {
      "",      "\xEF\xBB\xBF", "{", "[",    "}",    "nul",          "{} trailing",
      "[] []", "\"text\"",     "3", "true", "null", "{\"t\":\"x\"", std::string(1, '\0'),
   };
   for (auto const& text : bad) {
      auto data = bytes(text);
      EXPECT_FALSE(read_table_message(data.data(), data.size())) << text;
      EXPECT_FALSE(read_alarm_message(data.data(), data.size())) << text;
      EXPECT_FALSE(read_form_message(data.data(), data.size())) << text;
      // A selection message carries its command byte before the JSON, so one is put in front;
      // otherwise the reader would take the first JSON character for the command.
      auto selection = bytes("\x07" + text);
      EXPECT_FALSE(read_selection_message(selection.data(), selection.size())) << text;
   }
}

// Both texts are valid JSON, so the root type alone causes the refusal: "{}" is a good table and
// "[]" a good, empty alarm list.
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
      return R"({"t":"Deep","d":{"S":)" + open(extra) + R"([{"n":"A","v":"1"}])" + close(extra) +
             "}}";
   };
   // The row lies at depth 4 + extra. With the limit at 64, 60 extra arrays put it at 64 and pass,
   // and 61 put it at 65 and fail. The passing case proves that depth, not the odd shape, is what
   // gets the other refused.
   auto fits = bytes(table(json::max_depth - 4));
   auto beyond = bytes(table(json::max_depth - 3));
   EXPECT_TRUE(read_table_message(fits.data(), fits.size()));
   EXPECT_FALSE(read_table_message(beyond.data(), beyond.size()));

   std::string const brackets(65535, '[');
   // The prefix is 18 characters long, so leaving out 20 brackets keeps the text within the
   // largest size: 18 + 65515 = 65533.
   std::string const in_table = R"({"t":"x","d":{"S":)" + brackets.substr(20);
   for (auto const* text : {&brackets, &in_table}) {
      auto data = bytes(*text);
      EXPECT_FALSE(read_table_message(data.data(), data.size()));
      EXPECT_FALSE(read_alarm_message(data.data(), data.size()));
      EXPECT_FALSE(read_form_message(data.data(), data.size()));
      // The first character gives way to the command byte, which keeps the message at the same
      // length.
      auto selection = bytes("\x07" + text->substr(1));
      EXPECT_FALSE(read_selection_message(selection.data(), selection.size()));
   }
   // An alarm list nested one level too deep inside a valid one.
   auto alarms = bytes("[" + open(json::max_depth) + close(json::max_depth) + "]");
   // The brackets balance and a nested array in an alarm list is normally just skipped, so only
   // the depth, max_depth + 1, can turn this message down.
   EXPECT_FALSE(read_alarm_message(alarms.data(), alarms.size()));
}

}  // namespace

// The table message read into title, sections, rows, window id and refresh.
namespace {

std::optional<table_message> read_table(std::string_view text)
{
   auto data = bytes(text);
   return read_table_message(data.data(), data.size());
}

// The one row that a single row object in section "S" gives, or nothing.
std::optional<table_row> only_row(std::string_view row_json)
{
   auto table = read_table(R"({"d":{"S":[)" + std::string(row_json) + "]}}");
   // Nothing comes back both when the message is refused and when the element gives no row; a case
   // that expects nothing cannot tell the two apart.
   if (!table || table->sections.size() != 1 || table->sections[0].rows.size() != 1)
      return std::nullopt;
   return table->sections[0].rows[0];
}

// A fraction is shown with two decimals, then a space and the unit; true becomes "1". The window
// id 0 equals the default, so it is the refresh flag that shows that "i" and "c" were taken.
TEST(table_reader, full_message)
{
   auto table = read_table(
      R"({"t":"T","d":{"S":[{"n":"A","v":1.5,"u":"V"},{"n":"B","v":true}]},"i":0,"c":14})");
   ASSERT_TRUE(table);
   EXPECT_EQ(table->title, "T");
   ASSERT_EQ(table->sections.size(), 1u);
   EXPECT_EQ(table->sections[0].name, "S");
   ASSERT_EQ(table->sections[0].rows.size(), 2u);
   EXPECT_EQ(table->sections[0].rows[0].name, "A");
   EXPECT_EQ(table->sections[0].rows[0].value, "1.50 V");
   EXPECT_EQ(table->sections[0].rows[1].name, "B");
   EXPECT_EQ(table->sections[0].rows[1].value, "1");
   EXPECT_TRUE(table->refresh);
   EXPECT_EQ(table->refresh_command, 14);
   EXPECT_EQ(table->window_id, 0);
}

struct row_case {
   std::string_view name;
   std::string_view row;
   std::optional<table_row> expected;  // nullopt: the element gives no row
};

class table_rows : public ::testing::TestWithParam<row_case> {};

TEST_P(table_rows, row_texts)
{
   auto const& c = GetParam();
   auto row = only_row(c.row);
   // Compared before the texts, so a row that should not exist fails here, and the block below may
   // use the expected row freely.
   ASSERT_EQ(row.has_value(), c.expected.has_value()) << c.row;
   if (row) {
      EXPECT_EQ(row->name, c.expected->name) << c.row;
      EXPECT_EQ(row->value, c.expected->value) << c.row;
   }
}

// A row that is present but blank in both texts, as opposed to nullopt, which means no row at all.
// An unusable value clears the name too.
table_row empty_row{};

// Missing "n" or "v" gives no row; present but unusable gives a blank one. An integer such as 5
// counts as unusable, but 36893488147419103232 exceeds 64 bits, is read as a fraction and is
// shown. Values pass through single precision, hence 16777217.0 shows as 16777216.00 and 1e300 is
// out of range. An empty unit still adds its space, "on ". The degree sign's literal is split
// because the 'C' after it would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
   values, table_rows,
   ::testing::Values(
      row_case{"fraction", R"({"n":"x","v":5.0})", table_row{"x", "5.00"}},
      row_case{"small_negative", R"({"n":"x","v":-0.004})", table_row{"x", "-0.00"}},
      row_case{"tenth", R"({"n":"x","v":0.1})", table_row{"x", "0.10"}},
      row_case{"exponent", R"({"n":"x","v":1e3})", table_row{"x", "1000.00"}},
      row_case{"single_precision", R"({"n":"x","v":16777217.0})", table_row{"x", "16777216.00"}},
      row_case{"float_max", R"({"n":"x","v":3.4028234e38})",
               table_row{"x", "340282346638528859811704183484516925440.00"}},
      row_case{"beyond_float", R"({"n":"x","v":1e300})", empty_row},
      row_case{"beyond_float_negative", R"({"n":"x","v":-1e39})", empty_row},
      row_case{"integer", R"({"n":"x","v":5})", empty_row},
      row_case{"integer_beyond_64_bits", R"({"n":"x","v":36893488147419103232})",
               table_row{"x", "36893488147419103232.00"}},
      row_case{"null", R"({"n":"x","v":null})", empty_row},
      row_case{"array", R"({"n":"x","v":[1.5]})", empty_row},
      row_case{"object", R"({"n":"x","v":{}})", empty_row},
      row_case{"false_with_unit", R"({"n":"x","v":false,"u":"x"})", table_row{"x", "0 x"}},
      row_case{"string_with_empty_unit", R"({"n":"x","v":"on","u":""})", table_row{"x", "on "}},
      row_case{"unit_not_string", R"({"n":"x","v":"on","u":3})", table_row{"x", "on"}},
      row_case{"name_not_string", R"({"n":7,"v":1.5})", empty_row},
      row_case{"name_not_string_unit_unused", R"({"n":7,"v":1.5,"u":"V"})", empty_row},
      row_case{"name_with_nul", R"({"n":"a\u0000b","v":"c\u0000d"})", table_row{"a", "c"}},
      row_case{"first_key_counts", R"({"n":"first","v":"1","n":"second"})",
               table_row{"first", "1"}},
      row_case{"utf8_passes", R"({"n":"\u00b0C","v":"\u20ac"})",
               table_row{"\xC2\xB0"
                         "C",
                         "\xE2\x82\xAC"}},
      row_case{"no_name", R"({"v":1.5})", std::nullopt},
      row_case{"no_value", R"({"n":"x"})", std::nullopt},
      row_case{"bare_number", R"(1.5)", std::nullopt},
      row_case{"bare_string", R"("x")", std::nullopt}),
   [](auto const& info) { return std::string(info.param.name); });

struct id_case {
   std::string_view name;
   // Starts with a comma, because the members are placed straight after "t" in the object.
   std::string_view keys;  // the "i" and "c" members, or none
   std::int32_t window_id;
   bool refresh;
   std::uint8_t command;
};

class table_window_ids : public ::testing::TestWithParam<id_case> {};

TEST_P(table_window_ids, id_and_refresh)
{
   auto const& c = GetParam();
   auto table = read_table("{\"t\":\"T\"" + std::string(c.keys) + "}");
   ASSERT_TRUE(table);
   EXPECT_EQ(table->window_id, c.window_id);
   EXPECT_EQ(table->refresh, c.refresh);
   // Without a refresh the command has no meaning, so its value is left unchecked.
   if (c.refresh) {
      EXPECT_EQ(table->refresh_command, c.command);
   }
}

// "c" decides: it must be an integer, and "i" must be present, or both are ignored and the id
// stays 0 even when "i" is 258. A present but unusable "i" merely falls back to 0 and leaves the
// refresh on. The command keeps the low 8 bits: 270 - 256 = 14, and -1 becomes 255.
INSTANTIATE_TEST_SUITE_P(
   keys, table_window_ids,
   ::testing::Values(id_case{"none", "", 0, false, 0},
                     id_case{"both", R"(,"i":258,"c":14)", 258, true, 14},
                     id_case{"negative_id", R"(,"i":-2,"c":14)", -2, true, 14},
                     id_case{"command_modulo_256", R"(,"i":0,"c":270)", 0, true, 14},
                     id_case{"negative_command", R"(,"i":0,"c":-1)", 0, true, 255},
                     id_case{"c_without_i", R"(,"c":14)", 0, false, 0},
                     id_case{"i_without_c", R"(,"i":258)", 0, false, 0},
                     id_case{"i_too_large", R"(,"i":3000000000,"c":14)", 0, true, 14},
                     id_case{"i_fraction", R"(,"i":5.0,"c":14)", 0, true, 14},
                     id_case{"c_string", R"(,"i":258,"c":"14")", 0, false, 0},
                     id_case{"c_fraction", R"(,"i":258,"c":14.0)", 0, false, 0},
                     id_case{"c_exponent", R"(,"i":258,"c":1e1)", 0, false, 0},
                     id_case{"first_occurrence", R"(,"i":1,"c":2,"i":3,"c":4)", 1, true, 2}),
   [](auto const& info) { return std::string(info.param.name); });

TEST(table_reader, titles_and_sections)
{
   auto untitled = read_table(R"({"t":5})");
   ASSERT_TRUE(untitled);
   // A title that is missing or not a string becomes "?", and the table is still accepted.
   EXPECT_EQ(untitled->title, "?");
   EXPECT_TRUE(untitled->sections.empty());

   auto empty = read_table("{}");
   ASSERT_TRUE(empty);
   EXPECT_EQ(empty->title, "?");
   EXPECT_FALSE(empty->refresh);

   // "d" must be an object; as an array it gives no sections.
   auto array_sections = read_table(R"({"d":[{"n":"a","v":"b"}]})");
   ASSERT_TRUE(array_sections);
   EXPECT_TRUE(array_sections->sections.empty());

   // Sections keep document order and repeated names; a section whose value
   // is no array, or an empty one, has no rows.
   auto sections =
      read_table(R"({"d":{"B":[{"n":"1","v":"x"}],"":3,"B":[],"A":{"n":"a","v":"b"}}})");
   ASSERT_TRUE(sections);
   // Four members give four sections: the second "B" is not merged into the first, and the one
   // with the empty name and the value 3 still counts.
   ASSERT_EQ(sections->sections.size(), 4u);
   EXPECT_EQ(sections->sections[0].name, "B");
   EXPECT_EQ(sections->sections[0].rows.size(), 1u);
   EXPECT_EQ(sections->sections[1].name, "");
   EXPECT_TRUE(sections->sections[1].rows.empty());
   EXPECT_EQ(sections->sections[2].name, "B");
   EXPECT_TRUE(sections->sections[2].rows.empty());
   EXPECT_EQ(sections->sections[3].name, "A");
   // The value of "A" looks like a row but is an object, not an array of rows, so nothing is taken
   // from it.
   EXPECT_TRUE(sections->sections[3].rows.empty());
}

TEST(table_reader, bom_and_trailing_text)
{
   auto with_bom = ui_test::with_bom(R"({"t":"T"})");
   auto table = read_table_message(with_bom.data(), with_bom.size());
   ASSERT_TRUE(table);
   EXPECT_EQ(table->title, "T");
   EXPECT_FALSE(read_table(R"({"t":"T"} x)"));
   EXPECT_FALSE(read_table(""));
   EXPECT_FALSE(read_table(R"(["t"])"));
}

// From row 1000 on, an element takes 28 characters, 112,000 for those 4,000 rows, so the reader
// itself does not stop at 65,535 bytes. The values end in .5, which single precision holds
// exactly, so the last text is predictable.
TEST(table_reader, large_table_keeps_every_row)
{
   std::string json = R"({"t":"big","d":{"S":[)";
   for (int i = 0; i < 5000; ++i)
      json += (i ? "," : "") + std::string(R"({"n":"row )") + std::to_string(i) + R"(","v":)" +
              std::to_string(i) + ".5}";
   json += "]}}";
   auto table = read_table(json);
   ASSERT_TRUE(table);
   ASSERT_EQ(table->sections.at(0).rows.size(), 5000u);
   EXPECT_EQ(table->sections[0].rows[4999].name, "row 4999");
   EXPECT_EQ(table->sections[0].rows[4999].value, "4999.50");
}

}  // namespace

// The alarm message read into rows of start, end and message texts.
namespace {

std::optional<std::vector<alarm_row>> read_alarms(std::string_view text)
{
   auto data = bytes(text);
   return read_alarm_message(data.data(), data.size());
}

struct alarm_case {
   std::string_view name;
   std::string_view json;
   // An empty list stands for a message that is accepted but yields no rows, not for a refused
   // one.
   std::vector<std::string> starts;  // the rows it gives, by their "s"
};

class alarm_rows : public ::testing::TestWithParam<alarm_case> {};

// The message must be read in each case, even where no row survives: a bad element costs its own
// row and leaves the others alone.
TEST_P(alarm_rows, rows_in_order)
{
   auto const& c = GetParam();
   auto rows = read_alarms(c.json);
   ASSERT_TRUE(rows) << c.json;
   std::vector<std::string> starts;
   for (auto const& r : *rows)
      starts.push_back(r.start);
   EXPECT_EQ(starts, c.starts) << c.json;
}

// A row needs "s", "e" and "m", each a string; empty strings will do. For a repeated key the first
// one counts even when it is of the wrong type: with 5 before "a", the row is dropped and the
// later "a" is not tried.
INSTANTIATE_TEST_SUITE_P(
   elements, alarm_rows,
   ::testing::Values(
      alarm_case{"empty_array", "[]", {}},
      alarm_case{"one", R"([{"s":"1","e":"2","m":"3"}])", {"1"}},
      alarm_case{"missing_end", R"([{"s":"1","m":"3"},{"s":"4","e":"5","m":"6"}])", {"4"}},
      alarm_case{"number_end", R"([{"s":"1","e":2,"m":"3"},{"s":"4","e":"5","m":"6"}])", {"4"}},
      alarm_case{"null_message", R"([{"s":"1","e":"2","m":null}])", {}},
      alarm_case{"bool_start", R"([{"s":true,"e":"2","m":"3"}])", {}},
      alarm_case{"array_value", R"([{"s":["1"],"e":"2","m":"3"}])", {}},
      alarm_case{"object_value", R"([{"s":{},"e":"2","m":"3"}])", {}},
      alarm_case{"bare_values", R"(["x",1,null,[],{"s":"7","e":"8","m":"9"}])", {"7"}},
      alarm_case{"extra_keys", R"([{"x":1,"s":"1","e":"2","m":"3"}])", {"1"}},
      alarm_case{"first_key_counts", R"([{"s":"a","s":5,"e":"2","m":"3"}])", {"a"}},
      alarm_case{"repeated_key_wrong_first", R"([{"s":5,"s":"a","e":"2","m":"3"}])", {}},
      alarm_case{"order_kept", R"([{"s":"b","e":"","m":""},{"s":"a","e":"","m":""}])", {"b", "a"}}),
   [](auto const& info) { return std::string(info.param.name); });

// The members come in the order m, e, s, which shows that fields are found by key and not by
// position.
TEST(alarm_reader, texts_unchanged_up_to_nul)
{
   auto rows =
      read_alarms(R"([{"m":"Grid \u00fcber-voltage","e":"2024-01-02 10:00","s":"ab\u0000cd"}])");
   ASSERT_TRUE(rows);
   ASSERT_EQ(rows->size(), 1u);
   EXPECT_EQ((*rows)[0].start, "ab");
   EXPECT_EQ((*rows)[0].end, "2024-01-02 10:00");
   EXPECT_EQ((*rows)[0].message, "Grid \xC3\xBC"
                                 "ber-voltage");
}

TEST(alarm_reader, bom_trailing_text_and_roots)
{
   auto bom = ui_test::with_bom(R"( [{"s":"1","e":"2","m":"3"}] )");
   auto rows = read_alarm_message(bom.data(), bom.size());
   ASSERT_TRUE(rows);
   EXPECT_EQ(rows->size(), 1u);
   // The array is complete, but the extra bracket after it makes the message malformed, so the
   // good row is lost with it.
   EXPECT_FALSE(read_alarms(R"([{"s":"1","e":"2","m":"3"}] ])"));
   EXPECT_FALSE(read_alarms(""));
   EXPECT_FALSE(read_alarms(R"({"s":"1","e":"2","m":"3"})"));
   EXPECT_FALSE(read_alarms(R"("alarm")"));
}

}  // namespace

// The selection message read into its command byte, texts and options.
namespace {

std::optional<selection_request> read_selection(std::uint8_t command, std::string_view json)
{
   // Built as a std::string of one character plus the text, so a command byte of any value, 0
   // included, goes in unchanged.
   auto data = bytes(std::string(1, static_cast<char>(command)) + std::string(json));
   return read_selection_message(data.data(), data.size());
}

TEST(selection_reader, options_texts_and_command)
{
   auto request =
      read_selection(0x07, R"({"d":"Choose","a":[{"i":3,"d":"Low"},{"i":5,"d":"High"}]})");
   ASSERT_TRUE(request);
   EXPECT_EQ(request->answer_command, 0x07);
   EXPECT_EQ(request->text, "Choose");
   EXPECT_EQ(request->confirmation, "");
   EXPECT_EQ(request->labels, (std::vector<std::string>{"Low", "High"}));
   // Answers are looked up by label and give the option's "i", not its position: "Low" is first in
   // the list and answers 3.
   EXPECT_EQ(request->answer_for("Low"), 3);
   EXPECT_EQ(request->answer_for("High"), 5);
}

struct text_case {
   std::string_view name;
   // Ends with a comma when not empty, because "a" is appended directly behind it.
   std::string_view members;  // members before "a"
   std::string_view text;
   std::string_view confirmation;
};

class selection_texts : public ::testing::TestWithParam<text_case> {};

TEST_P(selection_texts, text_and_confirmation)
{
   auto const& c = GetParam();
   // One good option is supplied in each case, since a message without a usable option is dropped
   // whatever its texts are.
   auto request = read_selection(1, "{" + std::string(c.members) + R"("a":[{"i":1,"d":"x"}]})");
   ASSERT_TRUE(request);
   EXPECT_EQ(request->text, c.text);
   EXPECT_EQ(request->confirmation, c.confirmation);
}

// A missing or wrongly typed "d" becomes "?", while "w" becomes an empty text. An empty
// confirmation in the message therefore looks the same as none at all.
INSTANTIATE_TEST_SUITE_P(
   members, selection_texts,
   ::testing::Values(text_case{"no_text", "", "?", ""},
                     text_case{"text_not_string", R"("d":5,)", "?", ""},
                     text_case{"confirmation", R"("d":"t","w":"Sure?",)", "t", "Sure?"},
                     text_case{"confirmation_empty", R"("w":"",)", "?", ""},
                     text_case{"confirmation_not_string", R"("w":true,)", "?", ""},
                     text_case{"texts_cut_at_nul", R"("d":"a\u0000b","w":"c\u0000d",)", "a", "c"},
                     text_case{"first_key_counts", R"("d":"one","d":"two",)", "one", ""}),
   [](auto const& info) { return std::string(info.param.name); });

struct option_case {
   std::string_view name;
   std::string_view options;  // the array "a"
   std::vector<std::string> labels;
   std::vector<std::uint8_t> answers;  // answer byte of each label
};

class selection_options : public ::testing::TestWithParam<option_case> {};

TEST_P(selection_options, accepted_options)
{
   auto const& c = GetParam();
   auto request = read_selection(9, R"({"a":)" + std::string(c.options) + "}");
   // A case without labels expects the whole message to be refused, not a request with an empty
   // list.
   if (c.labels.empty()) {
      EXPECT_FALSE(request) << c.options;
      return;
   }
   ASSERT_TRUE(request) << c.options;
   EXPECT_EQ(request->labels, c.labels);
   std::vector<std::uint8_t> answers;
   // Goes through the label, as a choice by text would, so two options with the same label both
   // give the first one's answer.
   for (auto const& label : request->labels)
      answers.push_back(request->answer_for(label));
   EXPECT_EQ(answers, c.answers);
}

// The id must be an integer that fits 32 signed bits and the label a string, or the option is
// skipped. Of the id the low 8 bits are sent: 300 is 0x12C and gives 0x2C, -1 gives 0xFF. If no
// option is left, the message gives nothing.
INSTANTIATE_TEST_SUITE_P(
   options, selection_options,
   ::testing::Values(
      option_case{
         "low_8_bits", R"([{"i":300,"d":"a"},{"i":-1,"d":"b"}])", {"a", "b"}, {0x2C, 0xFF}},
      option_case{
         "duplicate_label_first_id", R"([{"i":1,"d":"x"},{"i":2,"d":"x"}])", {"x", "x"}, {1, 1}},
      option_case{"id_fraction_skipped", R"([{"i":3.0,"d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"id_string_skipped", R"([{"i":"3","d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{
         "id_too_large_skipped", R"([{"i":3000000000,"d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"label_not_string", R"([{"i":3,"d":3},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"missing_keys", R"([{"i":3},{"d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"bare_elements", R"([1,"a",null,[],{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"label_nul", R"([{"i":4,"d":"b\u0000c"}])", {"b"}, {4}},
      option_case{"empty", "[]", {}, {}},
      option_case{"all_malformed", R"([{"i":1.5,"d":"a"},{"i":1}])", {}, {}},
      option_case{"not_array", R"({"i":1,"d":"a"})", {}, {}}),
   [](auto const& info) { return std::string(info.param.name); });

TEST(selection_reader, payload_frame)
{
   // Only the command byte, no JSON.
   std::uint8_t one = 7;
   // The byte after the command would lie outside the buffer, so the length has to be checked
   // before the JSON is looked at.
   EXPECT_FALSE(read_selection_message(&one, 1));
   EXPECT_FALSE(read_selection_message(nullptr, 0));
   // No "a" at all.
   EXPECT_FALSE(read_selection(7, R"({"d":"x"})"));
   // A BOM after the command byte is skipped; trailing text is not allowed.
   auto bom = bytes("\x07\xEF\xBB\xBF{\"a\":[{\"i\":1,\"d\":\"x\"}]}");
   // The mark is looked for where the JSON starts, at the second byte, not at the start of the
   // payload.
   EXPECT_TRUE(read_selection_message(bom.data(), bom.size()));
   EXPECT_FALSE(read_selection(7, R"({"a":[{"i":1,"d":"x"}]}x)"));
}

}  // namespace

// The form message read into questions, the answer box's filters, and the
// answers encoded as the server reads them.
namespace {

std::optional<form_request> read_form(std::string_view text)
{
   auto data = bytes(text);
   return read_form_message(data.data(), data.size());
}

using byte_list = std::vector<std::uint8_t>;

// The flag "n" tells which kind of answer a question takes, true for a number and false for text.
// The command 33 is 0x21.
TEST(form_reader, questions_and_command)
{
   auto form = read_form(R"({"c":33,"q":[{"q":"Energy","n":true},{"q":"Name","n":false}]})");
   ASSERT_TRUE(form);
   EXPECT_EQ(form->answer_command, 0x21);
   ASSERT_EQ(form->questions.size(), 2u);
   EXPECT_EQ(form->questions[0].text, "Energy");
   EXPECT_TRUE(form->questions[0].number);
   EXPECT_EQ(form->questions[1].text, "Name");
   EXPECT_FALSE(form->questions[1].number);
}

struct form_case {
   std::string_view name;
   std::string_view json;
   std::optional<std::uint8_t> command;  // nullopt: the message is ignored
   std::vector<std::string> questions;
};

class form_messages : public ::testing::TestWithParam<form_case> {};

TEST_P(form_messages, accepted_questions)
{
   auto const& c = GetParam();
   auto form = read_form(c.json);
   // Covers both directions: a message that should be ignored but is read fails here, as does the
   // reverse.
   ASSERT_EQ(form.has_value(), c.command.has_value()) << c.json;
   if (!form)
      return;
   EXPECT_EQ(form->answer_command, *c.command);
   std::vector<std::string> texts;
   for (auto const& q : form->questions)
      texts.push_back(q.text);
   EXPECT_EQ(texts, c.questions);
}

// Unlike in a table, an unusable "c" makes the reader ignore the whole message. A question needs a
// string "q" and a real boolean "n"; 1 is not taken for true. Bad questions are skipped one by
// one, and a form left with none is ignored. The command keeps its low 8 bits, so 300 becomes
// 0x2C.
INSTANTIATE_TEST_SUITE_P(
   messages, form_messages,
   ::testing::Values(
      form_case{"command_modulo_256", R"({"c":300,"q":[{"q":"a","n":true}]})", 0x2C, {"a"}},
      form_case{"command_negative", R"({"c":-1,"q":[{"q":"a","n":true}]})", 0xFF, {"a"}},
      form_case{"command_fraction", R"({"c":5.0,"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"command_string", R"({"c":"5","q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{
         "command_too_large", R"({"c":3000000000,"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"command_missing", R"({"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"questions_missing", R"({"c":5})", std::nullopt, {}},
      form_case{"questions_object", R"({"c":5,"q":{"q":"a","n":true}})", std::nullopt, {}},
      form_case{"questions_empty", R"({"c":5,"q":[]})", std::nullopt, {}},
      form_case{"flag_as_number_only", R"({"c":5,"q":[{"q":"a","n":1}]})", std::nullopt, {}},
      form_case{"flag_as_number_skipped",
                R"({"c":5,"q":[{"q":"a","n":1},{"q":"b","n":false}]})",
                5,
                {"b"}},
      form_case{
         "text_not_string", R"({"c":5,"q":[{"q":1,"n":true},{"q":"b","n":true}]})", 5, {"b"}},
      form_case{
         "missing_keys", R"({"c":5,"q":[{"q":"a"},{"n":true},{"q":"b","n":true}]})", 5, {"b"}},
      form_case{"bare_elements", R"({"c":5,"q":["a",1,null,[],{"q":"b","n":true}]})", 5, {"b"}},
      form_case{"text_cut_at_nul", R"({"c":5,"q":[{"q":"a\u0000b","n":true}]})", 5, {"a"}},
      form_case{"first_key_counts", R"({"c":5,"c":6,"q":[{"q":"a","n":true}],"q":[]})", 5, {"a"}},
      form_case{"bom", "\xEF\xBB\xBF{\"c\":5,\"q\":[{\"q\":\"a\",\"n\":true}]}", 5, {"a"}},
      form_case{"trailing_text", R"({"c":5,"q":[{"q":"a","n":true}]} 1)", std::nullopt, {}},
      form_case{"root_array", R"([{"c":5,"q":[{"q":"a","n":true}]}])", std::nullopt, {}}),
   [](auto const& info) { return std::string(info.param.name); });

struct number_case {
   std::string_view text;
   // The hundredfold of the answer with the remaining fraction cut off, so 0.009 gives 0.
   std::uint32_t n;
};

class form_numbers : public ::testing::TestWithParam<number_case> {};

// The expected bytes are built by shifts, lowest first, so the check does not depend on the byte
// order of the machine it runs on.
TEST_P(form_numbers, hundredfold_little_endian)
{
   auto const& c = GetParam();
   auto encoded = encode_form_answers({{true, std::string(c.text)}});
   ASSERT_EQ(encoded.status, form_encoding_status::ok) << c.text;
   byte_list expected = {static_cast<std::uint8_t>(c.n), static_cast<std::uint8_t>(c.n >> 8),
                         static_cast<std::uint8_t>(c.n >> 16),
                         static_cast<std::uint8_t>(c.n >> 24)};
   EXPECT_EQ(encoded.payload, expected) << c.text;
}

// Products are cut, not rounded, so the double just below 29 gives 28. Reading ends at the first
// character that does not fit: "1.2.3" counts as 1.2. An empty answer is 0, not an error.
// 42949672.95 gives 4294967295, the largest value four bytes hold. The long run of zeros is too
// small for a double and must come out as 0 instead of being refused. The cases are named by index
// because the texts hold dots and commas.
INSTANTIATE_TEST_SUITE_P(
   answers, form_numbers,
   ::testing::Values(
      number_case{"12.5", 1250},
      number_case{"0.29", 28},  // 0.29 x 100 is just below 29 in double precision
      number_case{"1.15", 114}, number_case{"1,5", 100},  // reading stops at the comma
      number_case{".5", 50}, number_case{"5.", 500}, number_case{"", 0}, number_case{"1.2.3", 120},
      number_case{"0.009", 0}, number_case{"007", 700}, number_case{"42949672.95", 4294967295u},
      // In double precision these reach the whole number; in the x87 unit's
      // extended precision they stay just below it.
      number_case{"1.2", 120}, number_case{"0.03", 3}, number_case{"0.6", 60},
      number_case{"0.7", 70}, number_case{"2.3", 229},  // below 230 in double precision too
      number_case{"0.000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000001",
                  0}),
   [](auto const& info) { return "case_" + std::to_string(info.index); });

// Answers follow one another with no count or type mark. 12.5 is 1250, or 0x04E2, sent as E2 04 00
// 00; "ab" is its length 2 and then its bytes. The receiver has to know the question order to
// split them.
TEST(form_answers, example_form_payload)
{
   auto encoded = encode_form_answers({{true, "12.5"}, {false, "ab"}});
   ASSERT_EQ(encoded.status, form_encoding_status::ok);
   EXPECT_EQ(encoded.payload, (byte_list{0xE2, 0x04, 0x00, 0x00, 0x02, 0x61, 0x62}));
}

// The length is a single byte, so 255 is the longest text and takes 256 bytes. A text of 300 is
// cut to fit; its plain length in one byte would be 300 - 256 = 44 and would put everything after
// it out of step.
TEST(form_answers, text_answers)
{
   EXPECT_EQ(encode_form_answers({{false, ""}}).payload, byte_list{0x00});
   std::string longest(255, 'x');
   auto encoded = encode_form_answers({{false, longest}});
   ASSERT_EQ(encoded.payload.size(), 256u);
   EXPECT_EQ(encoded.payload[0], 255);
   // A text past the limit never gets a wrong length byte.
   auto cut = encode_form_answers({{false, std::string(300, 'y')}});
   ASSERT_EQ(cut.payload.size(), 256u);
   EXPECT_EQ(cut.payload[0], 255);
}

TEST(form_answers, refused_forms_send_nothing)
{
   struct refusal {
      std::vector<form_answer> answers;
      form_encoding_status status;
   };
   // No number means that no digit came before reading stopped: ",5" stops at once, although ""
   // passes as 0. 42949672.96 is the first value too big, since its hundredfold is 4294967296, one
   // more than four bytes hold. Two cases put a good answer first to show that its bytes do not
   // remain in the payload.
   std::vector<refusal> const cases = {
      {{{true, ","}}, form_encoding_status::no_number},
      {{{true, "."}}, form_encoding_status::no_number},
      {{{false, "ok"}, {true, ",5"}}, form_encoding_status::no_number},
      {{{true, "42949672.96"}}, form_encoding_status::number_too_big},
      {{{true, "99999999999"}}, form_encoding_status::number_too_big},
      {{{true, std::string(400, '9')}}, form_encoding_status::number_too_big},
      {{{true, "1"}, {true, "50000000"}}, form_encoding_status::number_too_big},
   };
   for (auto const& c : cases) {
      auto encoded = encode_form_answers(c.answers);
      EXPECT_EQ(encoded.status, c.status);
      EXPECT_TRUE(encoded.payload.empty());
   }
   // The missing number has no text to show, so a caller must go by the status and not take an
   // empty text for success.
   EXPECT_TRUE(form_refusal_text(form_encoding_status::no_number).empty());
   EXPECT_FALSE(form_refusal_text(form_encoding_status::number_too_big).empty());
   EXPECT_FALSE(form_refusal_text(form_encoding_status::too_long).empty());
}

TEST(form_answers, payload_length_limit)
{
   // 255 full text answers take 256 bytes each: 65,280 bytes fit, and 63
   // four-byte numbers more reach 65,532; one more number passes 65,535.
   std::vector<form_answer> answers(255, form_answer{false, std::string(255, 'z')});
   for (int i = 0; i < 63; ++i)
      answers.push_back({true, "1"});
   auto fits = encode_form_answers(answers);
   ASSERT_EQ(fits.status, form_encoding_status::ok);
   EXPECT_EQ(fits.payload.size(), 65532u);
   // Four more bytes make 65,536, one past the limit. The form is then refused whole, not sent
   // without its last answer.
   answers.push_back({true, "1"});
   auto too_long = encode_form_answers(answers);
   EXPECT_EQ(too_long.status, form_encoding_status::too_long);
   EXPECT_TRUE(too_long.payload.empty());
}

// The two filters report differently: the decimal one returns the text to keep, the other returns
// a value only when the text has to be replaced.
TEST(form_filters, decimal_and_text)
{
   struct decimal_case {
      std::string_view typed, kept;
   };
   // The text is kept up to the first character other than a digit, point or comma, so "12a3"
   // gives "12" and "-5" nothing. Repeated points pass here; the encoder later stops at the second
   // one.
   for (auto const& c : std::vector<decimal_case>{{"12a3", "12"},
                                                  {"1.2.3", "1.2.3"},
                                                  {"1,5", "1,5"},
                                                  {"a", ""},
                                                  {"", ""},
                                                  {"-5", ""},
                                                  {"5 ", "5"},
                                                  {"12.5e3", "12.5"},
                                                  {"\xC3\xA9"
                                                   "1",
                                                   ""}})
      EXPECT_EQ(filter_decimal_text(c.typed), c.kept) << c.typed;

   // Nothing returned means that the text may stay as it is; 255 bytes are still within the limit.
   EXPECT_FALSE(filter_answer_text(std::string(255, 'a')));
   EXPECT_FALSE(filter_answer_text(""));
   auto cut = filter_answer_text(std::string(300, 'a'));
   ASSERT_TRUE(cut);
   EXPECT_EQ(cut->size(), 255u);
   // The limit counts bytes: a two-byte character at the edge is cut apart.
   auto split = filter_answer_text(std::string(254, 'a') + "\xC3\xA9");
   ASSERT_TRUE(split);
   // 254 letters and the first byte of the character make 255, so its second byte, 0xA9, is
   // dropped.
   EXPECT_EQ(split->back(), '\xC3');
}

}  // namespace
