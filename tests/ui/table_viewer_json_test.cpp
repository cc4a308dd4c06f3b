// The table message read into title, sections, rows, window id and refresh.
#include "ui/message_readers.hpp"
#include "payload_bytes.hpp"

#include <gtest/gtest.h>

using namespace ui;
using viewers::test::bytes;

namespace {

std::optional<table_message> read(std::string_view text)
{
   // This buffer is gone once the function returns, so the checks made later rely on the table
   // holding its own copies of the texts.
   auto data = bytes(text);
   return read_table_message(data.data(), data.size());
}

// The one row that a single row object in section "S" gives, or nothing.
std::optional<table_row> only_row(std::string_view row_json)
{
   // The row text is spliced in as raw JSON, so a case can be a value that is no object: 1.5 gives
   // {"d":{"S":[1.5]}}.
   auto table = read(R"({"d":{"S":[)" + std::string(row_json) + "]}}");
   // A refused message and a section with no rows or several all end as nullopt here; a case
   // expecting nullopt does not tell them apart.
   if (!table || table->sections.size() != 1 || table->sections[0].rows.size() != 1)
      return std::nullopt;
   return table->sections[0].rows[0];
}

TEST(table_reader, full_message)
{
   auto table = read(R"({"t":"T","d":{"S":[{"n":"A","v":1.5,"u":"V"},{"n":"B","v":true}]},"i":0,"c":14})");
   ASSERT_TRUE(table);
   EXPECT_EQ(table->title, "T");
   ASSERT_EQ(table->sections.size(), 1u);
   EXPECT_EQ(table->sections[0].name, "S");
   ASSERT_EQ(table->sections[0].rows.size(), 2u);
   EXPECT_EQ(table->sections[0].rows[0].name, "A");
   EXPECT_EQ(table->sections[0].rows[0].value, "1.50 V");
   EXPECT_EQ(table->sections[0].rows[1].name, "B");
   EXPECT_EQ(table->sections[0].rows[1].value, "1");
   // Refresh follows from both keys being present, not from a nonzero id: "i" is 0 here and
   // refresh is still on.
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
   // Must be an ASSERT: it stops the test on a mismatch, so expected is known to hold a row
   // wherever it is dereferenced below.
   ASSERT_EQ(row.has_value(), c.expected.has_value()) << c.row;
   if (row) {
      EXPECT_EQ(row->name, c.expected->name) << c.row;
      EXPECT_EQ(row->value, c.expected->value) << c.row;
   }
}

// A row that exists but has both texts empty, unlike nullopt, where the element adds no row. An
// unusable name or value blanks both texts: {"n":"x","v":5} loses its "x" too.
table_row empty_row{};

// Fractions pass through single precision and print with two decimals: 16777217.0 is 2^24 + 1,
// which a float cannot hold, so it shows as 16777216.00. Values past the float range, such as
// -1e39, give the empty row. A plain integer does too, but 36893488147419103232 (2^65) no longer
// fits 64 bits and is shown like a fraction. A string unit is added after a blank even when empty,
// hence "on " with its trailing space; a unit of another type is ignored. Names and values end at
// the first NUL.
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
      row_case{"first_key_counts", R"({"n":"first","v":"1","n":"second"})", table_row{"first", "1"}},
      row_case{"utf8_passes", R"({"n":"\u00b0C","v":"\u20ac"})", table_row{"\xC2\xB0" "C", "\xE2\x82\xAC"}},
      row_case{"no_name", R"({"v":1.5})", std::nullopt},
      row_case{"no_value", R"({"n":"x"})", std::nullopt},
      row_case{"bare_number", R"(1.5)", std::nullopt},
      row_case{"bare_string", R"("x")", std::nullopt}),
   [](auto const& info) { return std::string(info.param.name); });

struct id_case {
   std::string_view name;
   // Starts with a comma when not empty, because it is spliced in right after the "t" member.
   std::string_view keys;  // the "i" and "c" members, or none
   std::int32_t window_id;
   bool refresh;
   // Compared only when refresh is true; the zeros in the other cases are placeholders.
   std::uint8_t command;
};

class table_window_ids : public ::testing::TestWithParam<id_case> {};

TEST_P(table_window_ids, id_and_refresh)
{
   auto const& c = GetParam();
   auto table = read("{\"t\":\"T\"" + std::string(c.keys) + "}");
   ASSERT_TRUE(table);
   EXPECT_EQ(table->window_id, c.window_id);
   EXPECT_EQ(table->refresh, c.refresh);
   if (c.refresh) {
      EXPECT_EQ(table->refresh_command, c.command);
   }
}

// Refresh needs both keys and an integer "c"; without them the id stays 0 even if "i" is 258. The
// command keeps its low eight bits: 270 - 256 = 14, and -1 becomes 255. An unusable "i" does not
// stop the refresh: 3000000000 is above the 32-bit limit of 2147483647 and 5.0 is no integer, so
// both give id 0 with the command kept.
INSTANTIATE_TEST_SUITE_P(
   keys, table_window_ids,
   ::testing::Values(
      id_case{"none", "", 0, false, 0},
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
   auto untitled = read(R"({"t":5})");
   ASSERT_TRUE(untitled);
   // A title that is no string falls back to "?" just as a missing one does.
   EXPECT_EQ(untitled->title, "?");
   EXPECT_TRUE(untitled->sections.empty());

   auto empty = read("{}");
   ASSERT_TRUE(empty);
   EXPECT_EQ(empty->title, "?");
   EXPECT_FALSE(empty->refresh);

   // "d" must be an object; as an array it gives no sections.
   auto array_sections = read(R"({"d":[{"n":"a","v":"b"}]})");
   ASSERT_TRUE(array_sections);
   EXPECT_TRUE(array_sections->sections.empty());

   // Sections keep document order and repeated names; a section whose value
   // is no array, or an empty one, has no rows.
   auto sections = read(R"({"d":{"B":[{"n":"1","v":"x"}],"":3,"B":[],"A":{"n":"a","v":"b"}}})");
   ASSERT_TRUE(sections);
   // The second "B" is not merged into the first, and the section with an empty name counts too,
   // which makes four. Asserted because the lines below index up to 3.
   ASSERT_EQ(sections->sections.size(), 4u);
   EXPECT_EQ(sections->sections[0].name, "B");
   EXPECT_EQ(sections->sections[0].rows.size(), 1u);
   EXPECT_EQ(sections->sections[1].name, "");
   EXPECT_TRUE(sections->sections[1].rows.empty());
   EXPECT_EQ(sections->sections[2].name, "B");
   EXPECT_TRUE(sections->sections[2].rows.empty());
   EXPECT_EQ(sections->sections[3].name, "A");
   EXPECT_TRUE(sections->sections[3].rows.empty());
}

TEST(table_reader, bom_and_trailing_text)
{
   // Calls the reader directly, since the text already comes as a buffer with the mark in front.
   auto with_bom = viewers::test::with_bom(R"({"t":"T"})");
   auto table = read_table_message(with_bom.data(), with_bom.size());
   ASSERT_TRUE(table);
   EXPECT_EQ(table->title, "T");
   // The message is refused whole when anything but the object follows it, when it is empty, or
   // when its top level is an array.
   EXPECT_FALSE(read(R"({"t":"T"} x)"));
   EXPECT_FALSE(read(""));
   EXPECT_FALSE(read(R"(["t"])"));
}

TEST(table_reader, large_table_keeps_every_row)
{
   std::string json = R"({"t":"big","d":{"S":[)";
   // The ".5" makes every value a fraction, as a bare integer would give an empty row. Halves this
   // small are exact in single precision, so 4999.5 prints as 4999.50 without rounding.
   for (int i = 0; i < 5000; ++i)
      json += (i ? "," : "") + std::string(R"({"n":"row )") + std::to_string(i) +
              R"(","v":)" + std::to_string(i) + ".5}";
   json += "]}}";
   auto table = read(json);
   ASSERT_TRUE(table);
   // at() throws if the section is missing, where plain indexing would read past the end.
   ASSERT_EQ(table->sections.at(0).rows.size(), 5000u);
   EXPECT_EQ(table->sections[0].rows[4999].name, "row 4999");
   EXPECT_EQ(table->sections[0].rows[4999].value, "4999.50");
}

}  // namespace
