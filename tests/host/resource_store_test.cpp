// The embedded store: path normalisation, look-up, the ENOENT error, and the
// three fonts served byte for byte as the build made them.
#include <gtest/gtest.h>

#include "host/resource_store.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

using namespace cycfi::elements::resources;

// A path that cannot be opened gives an empty string, because the iterator of a failed stream
// already equals the end. Callers must therefore check for emptiness or compare sizes.
std::string read_file(std::string const& path)
{
   std::ifstream in(path, std::ios::binary);
   // Stream buffer iterators hand over each byte unchanged, whereas formatted extraction would
   // skip whitespace bytes inside a font.
   return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(resource_store, normalises_slashes_only)
{
   // Leading and trailing slashes go and inner runs shrink to one, so
   // "//resources/fonts/Roboto.ttf//" becomes "resources/fonts/Roboto.ttf". Dot segments are not
   // resolved and the two backslashes stay two.
   struct normalise_case {
      char const* path;
      char const* normal;
   } const cases[] = {
      {"", ""},
      {"/", ""},
      {"///", ""},
      {"resources/fonts/Roboto.ttf", "resources/fonts/Roboto.ttf"},
      {"/resources/fonts/Roboto.ttf", "resources/fonts/Roboto.ttf"},
      {"//resources/fonts/Roboto.ttf//", "resources/fonts/Roboto.ttf"},
      {"resources//fonts///Roboto.ttf", "resources/fonts/Roboto.ttf"},
      {"resources/./fonts", "resources/./fonts"},
      {"resources/../resources", "resources/../resources"},
      {"a\\\\b", "a\\\\b"},
   };
   for (auto const& c : cases)
      EXPECT_EQ(normalise_path(c.path), c.normal) << c.path;
}

TEST(resource_store, finds_paths_after_normalisation)
{
   // `found` and `file` differ for directories: "resources/fonts" has an entry but is no file. A
   // trailing slash does not turn a file into a directory, since it is dropped before the look-up.
   struct lookup_case {
      char const* path;
      bool found;
      bool file;
   } const cases[] = {
      {"resources/fonts/Roboto.ttf", true, true},
      {"/resources/fonts/Roboto.ttf", true, true},
      {"resources/fonts/Roboto.ttf/", true, true},
      {"resources//fonts/Roboto.ttf", true, true},
      {"resources/fonts//Roboto.ttf", true, true},
      {"///resources///fonts///Roboto.ttf///", true, true},
      {"resources/fonts/Open Sans.ttf", true, true},
      {"resources/fonts/OpenSans.ttf", false, false},
      {"resources/fonts/elements_basic.ttf", true, true},
      {"resources/fonts/roboto.ttf", false, false},  // case matters
      {"resources/fonts/./Roboto.ttf", false, false},
      {"resources/fonts", true, false},
      {"resources///fonts", true, false},
      {"resources", true, false},
      {"", true, false},
      {"////", true, false},
      {"fonts/Roboto.ttf", false, false},
      {"resources/fonts/Roboto", false, false},
   };
   for (auto const& c : cases) {
      entry const* e = lookup(c.path);
      EXPECT_EQ(e != nullptr, c.found) << c.path;
      EXPECT_EQ(is_file(c.path), c.file) << c.path;
      // The checks above do not stop the test, so a look-up that failed must not be dereferenced
      // here.
      if (e) {
         EXPECT_EQ(e->is_directory, !c.file) << c.path;
      }
   }
}

TEST(resource_store, index_holds_the_tree)
{
   store_index const* store = embedded_fs();
   EXPECT_EQ(store, embedded_fs());  // built once
   std::vector<std::string> keys;
   for (auto const& [key, e] : *store)
      keys.push_back(key);
   // The comparison includes the iteration order. In byte order capitals come before small
   // letters, so Roboto.ttf stands ahead of elements_basic.ttf.
   EXPECT_EQ(keys, (std::vector<std::string>{
                      "", "resources", "resources/fonts", "resources/fonts/Open Sans.ttf",
                      "resources/fonts/Roboto.ttf", "resources/fonts/elements_basic.ttf"}));
   entry const* fonts = lookup("resources/fonts");
   ASSERT_NE(fonts, nullptr);
   EXPECT_EQ(fonts->children.size(), 3u);
   // Pointers are compared, not contents: a directory's children are the very entries that a
   // look-up by full path returns, keyed by their bare names.
   EXPECT_EQ(fonts->children.at("Roboto.ttf"), lookup("resources/fonts/Roboto.ttf"));
   EXPECT_EQ(lookup("")->children.at("resources"), lookup("resources"));
   EXPECT_EQ(lookup("resources")->children.at("fonts"), fonts);
}

TEST(resource_store, opening_a_missing_file_or_a_directory_is_enoent)
{
   // The message starts with the path as the caller wrote it, not its normal form:
   // "resources//fonts" keeps both slashes, and "" leaves only ": No such file or directory".
   for (char const* path : {"resources/fonts/missing.ttf", "resources//fonts", "", "/x/"}) {
      try {
         open(path);
         // Recording a failure throws nothing, so the handler below cannot hide a successful open.
         ADD_FAILURE() << "opened " << path;
      } catch (std::system_error const& error) {
         EXPECT_EQ(error.code().value(), ENOENT) << path;
         EXPECT_EQ(error.code().category(), std::generic_category());
         EXPECT_EQ(std::string(error.what()), std::string(path) + ": No such file or directory");
      }
   }
}

TEST(resource_store, serves_the_build_fonts_byte_for_byte)
{
   for (char const* name : {"elements_basic.ttf", "Open Sans.ttf", "Roboto.ttf"}) {
      byte_range bytes = open(std::string("/resources/fonts/") + name);
      std::string built = read_file(std::string(ZWL_BUILD_DIR "/resources/fonts/") + name);
      // A missing build file also reads as empty, so this tells a wrong build directory from a
      // font that differs.
      ASSERT_FALSE(built.empty()) << name;
      // Equal sizes must be established first, because memcmp below reads built.size() bytes from
      // both ranges.
      ASSERT_EQ(bytes.size(), built.size()) << name;
      EXPECT_EQ(std::memcmp(bytes.begin, built.data(), built.size()), 0) << name;
      // TrueType outlines.
      EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes.begin), 4),
                std::string("\0\1\0\0", 4))
         << name;
      // Opening again gives the same range: nothing is copied.
      EXPECT_EQ(open(std::string("resources/fonts/") + name).begin, bytes.begin);
   }
}

TEST(resource_store, text_fonts_are_debians_own_files)
{
   // The test needs both system fonts installed at these paths. A missing one reads as empty and
   // fails the size check instead of being skipped.
   struct source_case {
      char const* name;
      char const* debian;
   } const cases[] = {
      {"Open Sans.ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"},
      {"Roboto.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
   };
   for (auto const& c : cases) {
      byte_range bytes = open(std::string("resources/fonts/") + c.name);
      std::string debian = read_file(c.debian);
      ASSERT_EQ(bytes.size(), debian.size()) << c.name;
      EXPECT_EQ(std::memcmp(bytes.begin, debian.data(), debian.size()), 0) << c.name;
   }
}

}  // namespace
