// The bounded JSON reader: nesting up to the limit parses, one level more is
// refused, a payload of nothing but '[' is refused on a small stack, and
// everything else reads exactly as RapidJSON's own default parse.
#include "core/json_reader.hpp"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <pthread.h>

#include <string>

namespace {

std::string arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// `depth` objects, each holding the next under "k", the innermost empty.
std::string objects(std::size_t depth)
{
   std::string text;
   for (std::size_t i = 1; i < depth; ++i)
      text += R"({"k":)";
   text += "{}";
   return text + std::string(depth - 1, '}');
}

// Arrays and objects in turn, as a table nests them: [{"k":[{"k":...}]}].
std::string mixed(std::size_t depth)
{
   std::string open, close;
   for (std::size_t i = 0; i < depth; ++i) {
      bool array = i % 2 == 0;
      open += array ? "[" : (i + 1 < depth ? R"({"k":)" : "{");
      close = (array ? "]" : "}") + close;
   }
   return open + close;
}

struct depth_case {
   char const* name;
   std::string (*make)(std::size_t);
};

class json_depth : public ::testing::TestWithParam<depth_case> {};

TEST_P(json_depth, the_limit_parses_and_one_more_is_refused)
{
   auto const make = GetParam().make;
   for (std::size_t limit : {std::size_t(1), std::size_t(5), json::max_depth}) {
      rapidjson::Document doc;
      EXPECT_TRUE(json::parse(make(limit), doc, limit)) << "depth " << limit;
      EXPECT_FALSE(doc.IsNull());
      EXPECT_FALSE(json::parse(make(limit + 1), doc, limit)) << "depth " << limit + 1;
      EXPECT_TRUE(doc.IsNull());
   }
   rapidjson::Document doc;
   EXPECT_TRUE(json::parse(make(json::max_depth), doc));
   EXPECT_FALSE(json::parse(make(json::max_depth + 1), doc));
}

INSTANTIATE_TEST_SUITE_P(shapes, json_depth,
                         ::testing::Values(depth_case{"arrays", arrays},
                                           depth_case{"objects", objects},
                                           depth_case{"mixed", mixed}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(json_reader, limit_counts_open_containers_not_siblings)
{
   rapidjson::Document doc;
   // A scalar root nests nothing; siblings at one level do not add up.
   EXPECT_TRUE(json::parse("7", doc, 0));
   EXPECT_FALSE(json::parse("[]", doc, 0));
   std::string many = "[";
   for (int i = 0; i < 1000; ++i)
      many += i ? ",[[]]" : "[[]]";
   many += "]";
   EXPECT_TRUE(json::parse(many, doc, 3));
   EXPECT_EQ(doc.Size(), 1000u);
   EXPECT_FALSE(json::parse(many, doc, 2));
}

// Parses on a thread of its own with the given stack: a reader that recursed
// once per byte would overrun it and take the process down.
bool parse_on_small_stack(std::string const& text, std::size_t stack_bytes)
{
   struct job {
      std::string const* text;
      bool parsed = true;
   } work{&text};
   pthread_attr_t attr;
   pthread_attr_init(&attr);
   pthread_attr_setstacksize(&attr, stack_bytes);
   pthread_t thread;
   int rc = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
         auto* w = static_cast<job*>(arg);
         rapidjson::Document doc;
         w->parsed = json::parse(*w->text, doc);
         return nullptr;
      },
      &work);
   pthread_attr_destroy(&attr);
   EXPECT_EQ(rc, 0);
   if (rc == 0)
      pthread_join(thread, nullptr);
   return work.parsed;
}

TEST(json_reader, the_largest_message_of_brackets_is_refused_on_a_one_mib_stack)
{
   // The most a server message can carry, all of it opening arrays or
   // objects, in each of the places a reader meets it.
   std::string const brackets(65535, '[');
   std::string const braces = [] {
      std::string t;
      while (t.size() + 5 <= 65535)
         t += R"({"k":)";
      return t;
   }();
   std::string const in_table = R"({"t":"x","d":{"S":)" + brackets.substr(20);
   for (auto const* text : {&brackets, &braces, &in_table})
      EXPECT_FALSE(parse_on_small_stack(*text, 1024 * 1024)) << text->substr(0, 24);
   // The deepest accepted text parses there too.
   EXPECT_TRUE(parse_on_small_stack(arrays(json::max_depth), 1024 * 1024));
}

// The document written out. Value's own == looks members up by key, so a
// document with a repeated key would not equal itself.
std::string written(rapidjson::Value const& value)
{
   rapidjson::StringBuffer out;
   rapidjson::Writer<rapidjson::StringBuffer> writer(out);
   value.Accept(writer);
   return std::string(out.GetString(), out.GetSize());
}

// Texts whose reading must not change: the same document, or the same
// refusal, as RapidJSON's own parse with its default flags.
TEST(json_reader, reads_everything_else_as_the_default_parse)
{
   std::string const texts[] = {
      "",
      " ",
      "{}",
      "[]",
      "\xEF\xBB\xBF{\"a\":1}",
      "\xEF\xBB\xBF",
      "\xEF{}",
      "{} x",
      "{}{}",
      R"({"a":[1,2.5,-3e7,true,false,null,"s\u0000t"],"b":{"c":18446744073709551615}})",
      R"({"a":1,"a":2})",
      "[1,]",
      "{'a':1}",
      "[NaN]",
      "[01]",
      "\"\xFF\xFE\"",
      "42",
      std::string("{}\0", 3),
      std::string("{\"a\":\"x\0y\"}", 11),
      "[1e400]",
      "[-0]",
      R"({"t":"T","d":{"S":[{"n":"A","v":1.5,"u":"V"}]},"i":0,"c":14})"};
   for (auto const& text : texts) {
      rapidjson::Document ours;
      rapidjson::Document theirs;
      theirs.Parse(text.data(), text.size());
      bool const parsed = json::parse(text, ours);
      EXPECT_EQ(parsed, !theirs.HasParseError()) << text;
      if (parsed && !theirs.HasParseError()) {
         EXPECT_EQ(written(ours), written(theirs)) << text;
      }
   }
}

}  // namespace
