// The alarm message read into rows of start, end and message texts.
#include "ui/message_readers.hpp"
#include "payload_bytes.hpp"

#include <gtest/gtest.h>

using namespace ui;
using viewers::test::bytes;

namespace {

// Checks read_alarm_message on small JSON texts: which array items become rows, in what order and
// with what texts, and which inputs are refused as a whole. The tests pass their text through
// read, or call the reader directly for a byte order mark; an empty list of rows stays distinct
// from no value, which means refusal.
std::optional<std::vector<alarm_row>> read(std::string_view text)
{
   auto data = bytes(text);
   return read_alarm_message(data.data(), data.size());
}

struct alarm_case {
   std::string_view name;
   std::string_view json;
   std::vector<std::string> starts;  // the rows it gives, by their "s"
};

class alarm_rows : public ::testing::TestWithParam<alarm_case> {};

TEST_P(alarm_rows, rows_in_order)
{
   auto const& c = GetParam();
   auto rows = read(c.json);
   // Stops the test on refused input, since the loop below dereferences rows.
   ASSERT_TRUE(rows) << c.json;
   std::vector<std::string> starts;
   for (auto const& r : *rows)
      starts.push_back(r.start);
   EXPECT_EQ(starts, c.starts) << c.json;
}

// An item gives a row only when s, e and m are all strings; a bad item is skipped and its
// neighbours stay, so missing_end still gives "4". Of a repeated key the first counts, even with
// the wrong type.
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

TEST(alarm_reader, texts_unchanged_up_to_nul)
{
   auto rows = read(R"([{"m":"Grid \u00fcber-voltage","e":"2024-01-02 10:00","s":"ab\u0000cd"}])");
   ASSERT_TRUE(rows);
   ASSERT_EQ(rows->size(), 1u);
   EXPECT_EQ((*rows)[0].start, "ab");
   EXPECT_EQ((*rows)[0].end, "2024-01-02 10:00");
   // Split in two because the b and e that follow are hex digits and would join the \xBC escape.
   EXPECT_EQ((*rows)[0].message, "Grid \xC3\xBC" "ber-voltage");
}

TEST(alarm_reader, bom_trailing_text_and_roots)
{
   auto bom = viewers::test::with_bom(R"( [{"s":"1","e":"2","m":"3"}] )");
   auto rows = read_alarm_message(bom.data(), bom.size());
   ASSERT_TRUE(rows);
   EXPECT_EQ(rows->size(), 1u);
   EXPECT_FALSE(read(R"([{"s":"1","e":"2","m":"3"}] ])"));
   EXPECT_FALSE(read(""));
   EXPECT_FALSE(read(R"({"s":"1","e":"2","m":"3"})"));
   EXPECT_FALSE(read(R"("alarm")"));
}

}  // namespace
