#include "ui/server_json.hpp"

#include "core/json_reader.hpp"

#include <cstring>
#include <string_view>

namespace viewers {

bool parse_server_json(std::uint8_t const* payload, std::size_t length,
                       rapidjson::Document& doc)
{
   return json::parse(std::string_view(reinterpret_cast<char const*>(payload), length), doc);
}

rapidjson::Value const* find_member(rapidjson::Value const& obj, char const* key)
{
   if (!obj.IsObject())
      return nullptr;
   // FindMember walks the members in document order, so a repeated key
   // yields its first occurrence.
   auto it = obj.FindMember(key);
   return it == obj.MemberEnd() ? nullptr : &it->value;
}

std::string shown_text(rapidjson::Value const& str)
{
   char const* s = str.GetString();
   return std::string(s, ::strnlen(s, str.GetStringLength()));
}

std::optional<std::string> string_member(rapidjson::Value const& obj, char const* key)
{
   auto const* v = find_member(obj, key);
   if (!v || !v->IsString())
      return std::nullopt;
   return shown_text(*v);
}

std::optional<std::int32_t> int32_member(rapidjson::Value const& obj, char const* key)
{
   auto const* v = find_member(obj, key);
   // IsInt holds only for numbers read as integers (no fraction, no exponent)
   // within the signed 32-bit range.
   if (!v || !v->IsInt())
      return std::nullopt;
   return v->GetInt();
}

}  // namespace viewers
