// The bounded JSON reader against RapidJSON's own default parse: the same
// document or the same refusal, except that a text nesting deeper than the
// limit is refused, and only such a text.
#include <cstdlib>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/json_reader.hpp"
#include "tests/fuzz/require.hpp"

namespace {

// Deepest nesting of arrays and objects, walked without recursion.
std::size_t depth_of(rapidjson::Value const& root)
{
   std::size_t deepest = 0;
   std::vector<std::pair<rapidjson::Value const*, std::size_t>> todo{{&root, 0}};
   while (!todo.empty()) {
      auto [value, depth] = todo.back();
      todo.pop_back();
      if (value->IsArray()) {
         deepest = std::max(deepest, depth + 1);
         for (auto const& element : value->GetArray())
            todo.emplace_back(&element, depth + 1);
      } else if (value->IsObject()) {
         deepest = std::max(deepest, depth + 1);
         for (auto const& member : value->GetObject())
            todo.emplace_back(&member.value, depth + 1);
      }
   }
   return deepest;
}

// The document written out: equal texts, equal documents. (Value's own ==
// looks members up by key, so it calls a document with a repeated key
// unlike itself.)
std::string written(rapidjson::Value const& value)
{
   rapidjson::StringBuffer out;
   rapidjson::Writer<rapidjson::StringBuffer> writer(out);
   value.Accept(writer);
   return std::string(out.GetString(), out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   std::string_view const text(reinterpret_cast<char const*>(data), size);
   rapidjson::Document ours;
   bool const parsed = json::parse(text, ours);
   require(parsed || ours.IsNull());
   if (parsed)
      require(depth_of(ours) <= json::max_depth);

   // RapidJSON's own reader recurses once per level: compare only on texts
   // short enough for that to be safe here.
   if (size > 4096)
      return 0;
   rapidjson::Document theirs;
   theirs.Parse(text.data(), text.size());
   if (theirs.HasParseError()) {
      require(!parsed);
      return 0;
   }
   std::size_t const depth = depth_of(theirs);
   require(parsed == (depth <= json::max_depth));
   if (parsed)
      require(written(ours) == written(theirs));
   // The limit is exact: the text's own depth passes, one less does not.
   rapidjson::Document again;
   require(json::parse(text, again, depth) && written(again) == written(theirs));
   if (depth > 0)
      require(!json::parse(text, again, depth - 1));
   return 0;
}
