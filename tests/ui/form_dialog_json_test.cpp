// The form message read into questions, the answer box's filters, and the
// answers encoded as the server reads them.
#include "ui/message_readers.hpp"
#include "payload_bytes.hpp"

#include <gtest/gtest.h>

using namespace ui;
using viewers::test::bytes;

namespace {

std::optional<form_request> read(std::string_view text)
{
   // The bytes live only until this helper returns, so the form it hands back must not point into
   // them.
   auto data = bytes(text);
   return read_form_message(data.data(), data.size());
}

using byte_list = std::vector<std::uint8_t>;

// The command 33 arrives as 0x21, and the questions keep the order of the array.
TEST(form_reader, questions_and_command)
{
   auto form = read(R"({"c":33,"q":[{"q":"Energy","n":true},{"q":"Name","n":false}]})");
   ASSERT_TRUE(form);
   EXPECT_EQ(form->answer_command, 0x21);
   ASSERT_EQ(form->questions.size(), 2u);
   EXPECT_EQ(form->questions[0].text, "Energy");
   EXPECT_TRUE(form->questions[0].number);
   EXPECT_EQ(form->questions[1].text, "Name");
   EXPECT_FALSE(form->questions[1].number);
}

// One message and what must come of it. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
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
   auto form = read(c.json);
   // Comparing presence first makes the later dereference of c.command valid: past the early
   // return, both optionals hold a value.
   ASSERT_EQ(form.has_value(), c.command.has_value()) << c.json;
   if (!form)
      return;
   EXPECT_EQ(form->answer_command, *c.command);
   std::vector<std::string> texts;
   for (auto const& q : form->questions)
      texts.push_back(q.text);
   EXPECT_EQ(texts, c.questions);
}

// The command must be a JSON integer and is reduced to its low byte: 300 - 256 = 44 (0x2C), and -1
// gives 0xFF. 5.0 is refused although it is whole, and 3000000000 lies beyond a signed 32-bit
// integer. A malformed question is skipped, but if no valid one remains the whole message is
// ignored, as the two flag_as_number rows show. Of repeated keys the first counts.
INSTANTIATE_TEST_SUITE_P(
   messages, form_messages,
   ::testing::Values(
      form_case{"command_modulo_256", R"({"c":300,"q":[{"q":"a","n":true}]})", 0x2C, {"a"}},
      form_case{"command_negative", R"({"c":-1,"q":[{"q":"a","n":true}]})", 0xFF, {"a"}},
      form_case{"command_fraction", R"({"c":5.0,"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"command_string", R"({"c":"5","q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"command_too_large", R"({"c":3000000000,"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"command_missing", R"({"q":[{"q":"a","n":true}]})", std::nullopt, {}},
      form_case{"questions_missing", R"({"c":5})", std::nullopt, {}},
      form_case{"questions_object", R"({"c":5,"q":{"q":"a","n":true}})", std::nullopt, {}},
      form_case{"questions_empty", R"({"c":5,"q":[]})", std::nullopt, {}},
      form_case{"flag_as_number_only", R"({"c":5,"q":[{"q":"a","n":1}]})", std::nullopt, {}},
      form_case{"flag_as_number_skipped", R"({"c":5,"q":[{"q":"a","n":1},{"q":"b","n":false}]})", 5, {"b"}},
      form_case{"text_not_string", R"({"c":5,"q":[{"q":1,"n":true},{"q":"b","n":true}]})", 5, {"b"}},
      form_case{"missing_keys", R"({"c":5,"q":[{"q":"a"},{"n":true},{"q":"b","n":true}]})", 5, {"b"}},
      form_case{"bare_elements", R"({"c":5,"q":["a",1,null,[],{"q":"b","n":true}]})", 5, {"b"}},
      form_case{"text_cut_at_nul", R"({"c":5,"q":[{"q":"a\u0000b","n":true}]})", 5, {"a"}},
      form_case{"first_key_counts", R"({"c":5,"c":6,"q":[{"q":"a","n":true}],"q":[]})", 5, {"a"}},
      form_case{"bom", "\xEF\xBB\xBF{\"c\":5,\"q\":[{\"q\":\"a\",\"n\":true}]}", 5, {"a"}},
      form_case{"trailing_text", R"({"c":5,"q":[{"q":"a","n":true}]} 1)", std::nullopt, {}},
      form_case{"root_array", R"([{"c":5,"q":[{"q":"a","n":true}]}])", std::nullopt, {}}),
   [](auto const& info) { return std::string(info.param.name); });

// The typed text and the whole number expected on the wire, a hundred times the value.
struct number_case {
   std::string_view text;
   std::uint32_t n;
};

class form_numbers : public ::testing::TestWithParam<number_case> {};

TEST_P(form_numbers, hundredfold_little_endian)
{
   auto const& c = GetParam();
   auto encoded = encode_form_answers({{true, std::string(c.text)}});
   ASSERT_EQ(encoded.status, form_encoding_status::ok) << c.text;
   // The expected bytes are spelled out with shifts, lowest first, so the check does not depend on
   // the byte order of the machine running it.
   byte_list expected = {static_cast<std::uint8_t>(c.n), static_cast<std::uint8_t>(c.n >> 8),
                         static_cast<std::uint8_t>(c.n >> 16), static_cast<std::uint8_t>(c.n >> 24)};
   EXPECT_EQ(encoded.payload, expected) << c.text;
}

// The product is cut off, not rounded: 0.29 gives 28. Reading stops at the first character that
// cannot continue the number, so "1.2.3" counts as 1.2 and gives 120. An empty answer is sent as
// 0. 42949672.95 is the largest value that fits, giving 4294967295, and the very long fraction
// must come out as 0 rather than as an error. The tests are named by index because the texts are
// not valid test names.
INSTANTIATE_TEST_SUITE_P(
   answers, form_numbers,
   ::testing::Values(
      number_case{"12.5", 1250},
      number_case{"0.29", 28},   // 0.29 x 100 is just below 29 in double precision
      number_case{"1.15", 114},
      number_case{"1,5", 100},   // reading stops at the comma
      number_case{".5", 50},
      number_case{"5.", 500},
      number_case{"", 0},
      number_case{"1.2.3", 120},
      number_case{"0.009", 0},
      number_case{"007", 700},
      number_case{"42949672.95", 4294967295u},
      number_case{"0.000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000001", 0}),
   [](auto const& info) { return "case_" + std::to_string(info.index); });

// Answers follow each other with no separator. 12.5 becomes 1250, or 0x04E2, sent as E2 04 00 00;
// the text "ab" then gets a length byte, 02, ahead of its characters.
TEST(form_answers, example_form_payload)
{
   auto encoded = encode_form_answers({{true, "12.5"}, {false, "ab"}});
   ASSERT_EQ(encoded.status, form_encoding_status::ok);
   EXPECT_EQ(encoded.payload, (byte_list{0xE2, 0x04, 0x00, 0x00, 0x02, 0x61, 0x62}));
}

TEST(form_answers, text_answers)
{
   // An empty text still sends its length byte, so the answers after it stay in step.
   EXPECT_EQ(encode_form_answers({{false, ""}}).payload, byte_list{0x00});
   std::string longest(255, 'x');
   auto encoded = encode_form_answers({{false, longest}});
   ASSERT_EQ(encoded.payload.size(), 256u);
   EXPECT_EQ(encoded.payload[0], 255);
   // A text past the limit never gets a wrong length byte.
   auto cut = encode_form_answers({{false, std::string(300, 'y')}});
   // Only 255 of the 300 characters are sent. Reducing the length alone to one byte would have
   // given 44 and thrown the reader off.
   ASSERT_EQ(cut.payload.size(), 256u);
   EXPECT_EQ(cut.payload[0], 255);
}

// One bad answer refuses the whole form: in the last row "1" is fine, but 50000000 x 100 exceeds
// 32 bits, and nothing at all is sent.
TEST(form_answers, refused_forms_send_nothing)
{
   struct refusal {
      std::vector<form_answer> answers;
      form_encoding_status status;
   };
   // "," and "." hold no digit to read, and ",5" stops at the comma before reaching one.
   // 42949672.96 would give 4294967296, one more than fits.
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
   // A form without a number is refused with no text to show, while the other two refusals have
   // one.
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
   // This number would bring the total to 65,536 bytes, one past the limit.
   answers.push_back({true, "1"});
   auto too_long = encode_form_answers(answers);
   EXPECT_EQ(too_long.status, form_encoding_status::too_long);
   EXPECT_TRUE(too_long.payload.empty());
}

// The decimal filter keeps the leading run of digits, dots and commas and drops the rest, so
// "12.5e3" becomes "12.5". It does not check that the result is a number: "1.2.3" and "1,5" pass
// unchanged, and it is the encoder that stops reading partway.
TEST(form_filters, decimal_and_text)
{
   struct decimal_case {
      std::string_view typed, kept;
   };
   // The last literal is split because a hex escape takes in every hex digit that follows, so the
   // 1 would otherwise become part of it.
   for (auto const& c : std::vector<decimal_case>{
           {"12a3", "12"}, {"1.2.3", "1.2.3"}, {"1,5", "1,5"}, {"a", ""}, {"", ""},
           {"-5", ""}, {"5 ", "5"}, {"12.5e3", "12.5"}, {"\xC3\xA9" "1", ""}})
      EXPECT_EQ(filter_decimal_text(c.typed), c.kept) << c.typed;

   // An empty optional means the text can stay as it is; a value is returned only when something
   // had to be cut.
   EXPECT_FALSE(filter_answer_text(std::string(255, 'a')));
   EXPECT_FALSE(filter_answer_text(""));
   auto cut = filter_answer_text(std::string(300, 'a'));
   ASSERT_TRUE(cut);
   EXPECT_EQ(cut->size(), 255u);
   // The limit counts bytes: a two-byte character at the edge is cut apart.
   auto split = filter_answer_text(std::string(254, 'a') + "\xC3\xA9");
   // The input is 254 + 2 = 256 bytes long, one over the limit, so only the first byte of the last
   // character remains.
   ASSERT_TRUE(split);
   EXPECT_EQ(split->back(), '\xC3');
}

}  // namespace
