#include "core/json_reader.hpp"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace json {
namespace {

// Hands every event to the document and refuses the one that would open a
// container beyond the limit; the reader then stops before it recurses.
class depth_guard final {
public:
   depth_guard(rapidjson::Document& doc, std::size_t limit) : doc_(doc), limit_(limit) {}

   bool Null() { return doc_.Null(); }
   bool Bool(bool b) { return doc_.Bool(b); }
   bool Int(int i) { return doc_.Int(i); }
   bool Uint(unsigned u) { return doc_.Uint(u); }
   bool Int64(std::int64_t i) { return doc_.Int64(i); }
   bool Uint64(std::uint64_t u) { return doc_.Uint64(u); }
   bool Double(double d) { return doc_.Double(d); }
   bool RawNumber(char const* s, rapidjson::SizeType n, bool copy)
   {
      return doc_.RawNumber(s, n, copy);
   }
   bool String(char const* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
   bool Key(char const* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
   bool StartObject() { return open() && doc_.StartObject(); }
   bool EndObject(rapidjson::SizeType members)
   {
      --depth_;
      return doc_.EndObject(members);
   }
   bool StartArray() { return open() && doc_.StartArray(); }
   bool EndArray(rapidjson::SizeType elements)
   {
      --depth_;
      return doc_.EndArray(elements);
   }

private:
   bool open() { return ++depth_ <= limit_; }

   rapidjson::Document& doc_;
   std::size_t const limit_;
   std::size_t depth_ = 0;
};

}  // namespace

bool parse(std::string_view text, rapidjson::Document& doc, std::size_t depth_limit)
{
   doc.SetNull();
   bool parsed = false;
   // Populate keeps the document's value only when the generator says the
   // events made one whole value, and clears its stack either way.
   auto generator = [&](rapidjson::Document& target) {
      // The encoded stream takes the BOM bytes EF BB BF off the front, each
      // one only when it is the next byte; a text of the BOM alone is empty.
      rapidjson::MemoryStream bytes(text.data(), text.size());
      rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
      depth_guard guard(target, depth_limit);
      rapidjson::Reader reader;
      parsed = !reader.Parse<rapidjson::kParseDefaultFlags>(input, guard).IsError();
      return parsed;
   };
   doc.Populate(generator);
   return parsed;
}

}  // namespace json
