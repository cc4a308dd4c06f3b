// The one way outside JSON (server messages, the update description) is
// read: RapidJSON's default parsing, a leading UTF-8 byte-order mark skipped,
// and nesting bounded. RapidJSON's reader recurses once per open array or
// object, so a payload of nothing but '[' would otherwise take the thread's
// stack as deep as the payload is long. What comes after the parse stays
// flat as well: the document's values live in its memory pool, which is
// freed whole (no recursive destruction), and the readers walk a fixed
// number of levels. Pure functions, any thread.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace json {

// Arrays and objects open at once, at most. The texts the program reads
// nest a few levels (a table: object, sections, rows, row); this leaves
// room for any sound payload while keeping the reader's recursion small.
constexpr std::size_t max_depth = 64;

// Parses the text into doc. False when it does not parse (empty, a syntax
// error, anything but white space after the root value) or nests deeper
// than `depth_limit`; doc is then null. A scalar root has depth 0, "[]" 1.
bool parse(std::string_view text, rapidjson::Document& doc, std::size_t depth_limit = max_depth);

}  // namespace json
