// Inverter ids and their two text forms: 12 upper-case hexadecimal digits,
// or the 13-character serial text (nine base-32 characters, "-", the version
// character "1" and two check characters). No state; any thread may call it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Six bytes, one 48-bit big-endian number.
using inverter_id = std::array<std::uint8_t, 6>;

// First byte of the ids that are shown as serial texts.
constexpr std::uint8_t serial_class_byte = 0x28;

constexpr std::size_t serial_text_length = 13;

// The 32 characters of the serial text's id part; a character's position is
// its 5-bit value. Upper case only; I, O, Q and Z are left out.
constexpr char serial_alphabet[] = "0123456789ABCDEFGHJKLMNPRSTUVWXY";

// The characters the check characters are taken from, indexed by a sum
// modulo 64. The second half is the first reversed: with the alphabet twice
// in the same order, every mistake that shifts a sum by 32 (such as '0' typed
// for 'P') would go unnoticed.
constexpr char serial_check_table[] = "0123456789ABCDEFGHJKLMNPRSTUVWXY"
                                      "YXWVUTSRPNMLKJHGFEDCBA9876543210";

static_assert(sizeof serial_alphabet == 33);
static_assert(sizeof serial_check_table == 65);

// Writes the serial text of the id and a NUL into out and returns out.
// Returns null without writing when count is not 6 or id or out is null;
// returns null after writing a NUL at out[0] when out_size is 13 or less
// (and not 0). Callers pass a 14-byte buffer.
char* serial_encode(std::uint8_t const* id, std::size_t count, char* out, std::size_t out_size);

// Reads the first nine characters of text into the 6-byte out and returns
// out. Leaves out untouched when text has fewer than nine characters or one
// of them is not in serial_alphabet. The bits the text cannot carry (bit 7 of
// byte 0, bits 7 and 6 of byte 2) come out as 0.
std::uint8_t* serial_decode(std::uint8_t* out, char const* text);

// Writes the version character, the two check characters of the id
// characters in text and a NUL into the 4-byte out and returns out. Returns
// null, writing nothing, when version or a character of text is not in
// serial_alphabet.
char* serial_check_chars(char const* text, char version, char* out);

// True when text is a 13-character serial text with "-" at position 9, the
// version "1" and matching check characters.
bool serial_validate(char const* text);

// The check-character step of serial_encode: writes "1", the two check
// characters of the 9-character text and a NUL. Null when text is not
// exactly 9 characters or out is null; null after writing a NUL at out[0]
// when out_size is 3 or less (and not 0).
char* serial_check_chars_alt(char const* text, char* out, std::size_t out_size);

// Converts pairs of hexadecimal digits (either case), first digit high, into
// bytes; stops at the end of text, at the first pair that is not two
// hexadecimal digits, or when out_size bytes are written. Returns out.
std::uint8_t* hex_to_bytes(std::uint8_t* out, std::size_t out_size, char const* text);

// The rule of the serial-number box: at most 13 characters; unless the text
// begins with "A", characters are dropped from its end until only digits
// remain. Returns the text the box is to hold.
std::string filter_serial_text(std::string_view text);

// The 12 upper-case hexadecimal digits of an id.
std::string id_hex_text(inverter_id const& id);

// The 13-character serial text of an id.
std::string serial_text(inverter_id const& id);

// How lists show an id: the serial text when its first byte is 0x28,
// otherwise the hexadecimal digits.
std::string id_display_text(inverter_id const& id);

// A typed or picked id: 12 decimal digits read as six hexadecimal pairs, or a
// valid serial text. Empty for anything else ("Invalid serial number!").
std::optional<inverter_id> parse_typed_id(std::string_view text);
