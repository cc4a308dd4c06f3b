#include "core/inverter_id.hpp"

#include <algorithm>
#include <cstring>

#include "core/client_id.hpp"

namespace {

// Shifts of the nine 5-bit groups of the 48-bit id, most significant first.
// Bit 47 and bits 31..30 fall between the groups and are not carried.
constexpr int group_shift[9] = {42, 37, 32, 25, 20, 15, 10, 5, 0};

constexpr std::size_t id_chars = 9;
constexpr char version_char = '1';

int alphabet_value(char c)
{
   if (c == '\0')
      return -1;
   char const* at = std::strchr(serial_alphabet, c);
   return at ? static_cast<int>(at - serial_alphabet) : -1;
}

// The two check characters: the character codes at even positions summed
// modulo 64, and those at odd positions, each looked up in the check table.
// A mistyped character or a swap of two neighbours changes one of the sums;
// only the table's repeats let a few such mistakes through.
void check_pair(char const* text, std::size_t count, char* out)
{
   unsigned even = 0;
   unsigned odd = 0;
   for (std::size_t i = 0; i < count; ++i)
      (i % 2 == 0 ? even : odd) += static_cast<unsigned char>(text[i]);
   out[0] = serial_check_table[even % 64];
   out[1] = serial_check_table[odd % 64];
}

bool is_hex_digit(char c)
{
   return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::uint8_t hex_value(char c)
{
   if (c >= '0' && c <= '9')
      return static_cast<std::uint8_t>(c - '0');
   if (c >= 'A' && c <= 'F')
      return static_cast<std::uint8_t>(c - 'A' + 10);
   return static_cast<std::uint8_t>(c - 'a' + 10);
}

// The text cut after serial_text_length bytes must not end in the first
// bytes of a multi-byte UTF-8 character: drop such an incomplete tail.
void drop_cut_utf8_tail(std::string& text)
{
   std::size_t lead = text.size();
   while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
      --lead;
   if (lead == 0)
      return;
   auto const first = static_cast<unsigned char>(text[lead - 1]);
   if (first < 0xC0)
      return;
   std::size_t const needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
   if (text.size() - (lead - 1) < needed)
      text.resize(lead - 1);
}

}  // namespace

char* serial_encode(std::uint8_t const* id, std::size_t count, char* out, std::size_t out_size)
{
   if (count != inverter_id{}.size() || !id || !out)
      return nullptr;
   if (out_size <= serial_text_length) {
      if (out_size != 0)
         out[0] = '\0';
      return nullptr;
   }
   std::uint64_t n = 0;
   for (std::size_t i = 0; i < count; ++i)
      n = (n << 8) | id[i];
   for (std::size_t i = 0; i < id_chars; ++i)
      out[i] = serial_alphabet[(n >> group_shift[i]) & 31];
   out[9] = '-';
   out[10] = version_char;
   check_pair(out, id_chars, out + 11);
   out[13] = '\0';
   return out;
}

std::uint8_t* serial_decode(std::uint8_t* out, char const* text)
{
   std::uint64_t n = 0;
   for (std::size_t i = 0; i < id_chars; ++i) {
      // A NUL is not in the alphabet, so a short text stops here unread past it.
      int const value = alphabet_value(text[i]);
      if (value < 0)
         return out;
      n |= static_cast<std::uint64_t>(value) << group_shift[i];
   }
   for (int i = 5; i >= 0; --i, n >>= 8)
      out[i] = static_cast<std::uint8_t>(n & 0xFF);
   return out;
}

char* serial_check_chars(char const* text, char version, char* out)
{
   if (alphabet_value(version) < 0)
      return nullptr;
   std::size_t const count = std::strlen(text);
   for (std::size_t i = 0; i < count; ++i)
      if (alphabet_value(text[i]) < 0)
         return nullptr;
   out[0] = version;
   check_pair(text, count, out + 1);
   out[3] = '\0';
   return out;
}

bool serial_validate(char const* text)
{
   if (std::strlen(text) != serial_text_length || text[9] != '-')
      return false;
   char id_part[id_chars + 1] = {};
   std::memcpy(id_part, text, id_chars);
   char check[4];
   if (!serial_check_chars(id_part, version_char, check))
      return false;
   return std::memcmp(check, text + 10, 3) == 0;
}

char* serial_check_chars_alt(char const* text, char* out, std::size_t out_size)
{
   if (!text || std::strlen(text) != id_chars || !out)
      return nullptr;
   if (out_size <= 3) {
      if (out_size != 0)
         out[0] = '\0';
      return nullptr;
   }
   out[0] = version_char;
   check_pair(text, id_chars, out + 1);
   out[3] = '\0';
   return out;
}

std::uint8_t* hex_to_bytes(std::uint8_t* out, std::size_t out_size, char const* text)
{
   for (std::size_t i = 0; i < out_size; ++i, text += 2) {
      if (!is_hex_digit(text[0]) || !is_hex_digit(text[1]))
         break;
      out[i] = static_cast<std::uint8_t>(hex_value(text[0]) << 4 | hex_value(text[1]));
   }
   return out;
}

std::string filter_serial_text(std::string_view text)
{
   std::string result(text.substr(0, serial_text_length));
   if (result.empty() || result.front() != 'A') {
      // Dropping characters from the end until only digits remain leaves
      // the leading run of digits.
      result.resize(std::min(result.size(), result.find_first_not_of("0123456789")));
      return result;
   }
   if (text.size() > serial_text_length)
      drop_cut_utf8_tail(result);
   return result;
}

std::string id_hex_text(inverter_id const& id)
{
   char text[2 * 6 + 1];
   bytes_to_hex(id.data(), id.size(), text, sizeof text);
   return text;
}

std::string serial_text(inverter_id const& id)
{
   char text[serial_text_length + 1];
   serial_encode(id.data(), id.size(), text, sizeof text);
   return text;
}

std::string id_display_text(inverter_id const& id)
{
   return id[0] == serial_class_byte ? serial_text(id) : id_hex_text(id);
}

std::optional<inverter_id> parse_typed_id(std::string_view text)
{
   // The C functions below read NUL-terminated texts; an embedded NUL would
   // make them see a different text than the one typed.
   if (text.find('\0') != std::string_view::npos)
      return std::nullopt;
   std::string const copy(text);
   inverter_id id{};
   if (copy.size() == 12 && all_digits(copy.c_str())) {
      hex_to_bytes(id.data(), id.size(), copy.c_str());
      return id;
   }
   if (copy.size() == serial_text_length && serial_validate(copy.c_str())) {
      serial_decode(id.data(), copy.c_str());
      return id;
   }
   return std::nullopt;
}
