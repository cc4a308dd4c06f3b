// The selection message read into its command byte, texts and options.
#include "ui/message_readers.hpp"
#include "payload_bytes.hpp"

#include <gtest/gtest.h>

using namespace ui;
using viewers::test::bytes;

namespace {

// The command goes in front as one raw byte, not as digits, so 0x07 with "{}" gives the three
// bytes 07 7B 7D.
std::optional<selection_request> read(std::uint8_t command, std::string_view json)
{
   auto data = bytes(std::string(1, static_cast<char>(command)) + std::string(json));
   return read_selection_message(data.data(), data.size());
}

TEST(selection_reader, options_texts_and_command)
{
   auto request = read(0x07, R"({"d":"Choose","a":[{"i":3,"d":"Low"},{"i":5,"d":"High"}]})");
   ASSERT_TRUE(request);
   EXPECT_EQ(request->answer_command, 0x07);
   EXPECT_EQ(request->text, "Choose");
   // A message without "w" still reads, and its confirmation is then the empty string.
   EXPECT_EQ(request->confirmation, "");
   EXPECT_EQ(request->labels, (std::vector<std::string>{"Low", "High"}));
   EXPECT_EQ(request->answer_for("Low"), 3);
   EXPECT_EQ(request->answer_for("High"), 5);
}

// One case of the text tests. The name becomes part of the GoogleTest name, so it must be unique
// and hold only letters, digits and underscores.
struct text_case {
   std::string_view name;
   // Pasted straight in front of "a", so anything but an empty value must end with its own comma.
   std::string_view members;  // members before "a"
   std::string_view text;
   std::string_view confirmation;
};

class selection_texts : public ::testing::TestWithParam<text_case> {};

TEST_P(selection_texts, text_and_confirmation)
{
   auto const& c = GetParam();
   // The one valid option is needed in each case, because a message without usable options is
   // refused before its texts could be compared.
   auto request = read(1, "{" + std::string(c.members) + R"("a":[{"i":1,"d":"x"}]})");
   ASSERT_TRUE(request);
   EXPECT_EQ(request->text, c.text);
   EXPECT_EQ(request->confirmation, c.confirmation);
}

INSTANTIATE_TEST_SUITE_P(
   members, selection_texts,
   ::testing::Values(
      text_case{"no_text", "", "?", ""},
      text_case{"text_not_string", R"("d":5,)", "?", ""},
      text_case{"confirmation", R"("d":"t","w":"Sure?",)", "t", "Sure?"},
      text_case{"confirmation_empty", R"("w":"",)", "?", ""},
      text_case{"confirmation_not_string", R"("w":true,)", "?", ""},
      text_case{"texts_cut_at_nul", R"("d":"a\u0000b","w":"c\u0000d",)", "a", "c"},
      text_case{"first_key_counts", R"("d":"one","d":"two",)", "one", ""}),
   [](auto const& info) { return std::string(info.param.name); });

// One case of the option tests. Labels and answers run in parallel, and empty labels mean that the
// whole message must be refused.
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
   auto request = read(9, R"({"a":)" + std::string(c.options) + "}");
   if (c.labels.empty()) {
      EXPECT_FALSE(request) << c.options;
      return;
   }
   ASSERT_TRUE(request) << c.options;
   EXPECT_EQ(request->labels, c.labels);
   std::vector<std::uint8_t> answers;
   // Answers are looked up by label, not by position, so two options labelled "x" with ids 1 and 2
   // both answer 1.
   for (auto const& label : request->labels)
      answers.push_back(request->answer_for(label));
   EXPECT_EQ(answers, c.answers);
}

// A malformed option is dropped alone and the others stay; the message fails only when none is
// left or "a" is not an array. Ids keep their low byte, so 300 (0x12C) answers 0x2C and -1 answers
// 0xFF. An id must first be a 32-bit integer, though: 3.0 and 3000000000 are skipped, not
// converted.
INSTANTIATE_TEST_SUITE_P(
   options, selection_options,
   ::testing::Values(
      option_case{"low_8_bits", R"([{"i":300,"d":"a"},{"i":-1,"d":"b"}])", {"a", "b"}, {0x2C, 0xFF}},
      option_case{"duplicate_label_first_id", R"([{"i":1,"d":"x"},{"i":2,"d":"x"}])", {"x", "x"}, {1, 1}},
      option_case{"id_fraction_skipped", R"([{"i":3.0,"d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"id_string_skipped", R"([{"i":"3","d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
      option_case{"id_too_large_skipped", R"([{"i":3000000000,"d":"a"},{"i":4,"d":"b"}])", {"b"}, {4}},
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
   EXPECT_FALSE(read_selection_message(&one, 1));
   EXPECT_FALSE(read_selection_message(nullptr, 0));
   // No "a" at all.
   EXPECT_FALSE(read(7, R"({"d":"x"})"));
   // A BOM after the command byte is skipped; trailing text is not allowed.
   auto bom = bytes("\x07\xEF\xBB\xBF{\"a\":[{\"i\":1,\"d\":\"x\"}]}");
   EXPECT_TRUE(read_selection_message(bom.data(), bom.size()));
   // The JSON is complete before the final x, so only the trailing character makes this fail.
   EXPECT_FALSE(read(7, R"({"a":[{"i":1,"d":"x"}]}x)"));
}

}  // namespace
