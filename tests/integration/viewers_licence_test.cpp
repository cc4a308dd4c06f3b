// The licence text of the built program: the executable carries exactly the
// About box's text (and no packaging fields of the Debian copyright files),
// and the libraries it names are the ones the executable contains.
#include "ui/licence.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string const program = std::string(ZWL_BUILD_DIR) + "/zovik-watt-lane";

std::string output_of(std::string const& command)
{
   std::string out;
   FILE* pipe = ::popen(command.c_str(), "r");
   if (!pipe)
      return out;
   char buffer[4096];
   while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      out.append(buffer, n);
   ::pclose(pipe);
   return out;
}

std::string file_bytes(std::string const& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream content;
   content << in.rdbuf();
   return content.str();
}

TEST(licence_of_the_program, the_executable_carries_the_text_and_no_packaging_field)
{
   ASSERT_TRUE(std::filesystem::exists(program));
   auto const bytes = file_bytes(program);
   auto const& text = ui::licence_text();
   ASSERT_FALSE(text.empty());
   // The text as one piece, ended by the literal's zero byte.
   EXPECT_NE(bytes.find(text + '\0'), std::string::npos);
   // Nothing of the copyright files' packaging made it into the program.
   for (auto const* field : {"Format: https://www.debian.org", "Upstream-Name:", "Files-Excluded:",
                             "Files: debian/*", "Upstream-Contact:"})
      EXPECT_EQ(bytes.find(field), std::string::npos) << field;
}

TEST(licence_of_the_program, names_the_libraries_the_executable_contains)
{
   ASSERT_TRUE(std::filesystem::exists(program));
   auto const dynamic = output_of("readelf -d " + program);
   std::set<std::string> needed;
   std::regex const entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
   for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), entry), end; it != end; ++it)
      needed.insert((*it)[1]);
   ASSERT_FALSE(needed.empty());
   // Botan and curl: the program is built on them.
   EXPECT_TRUE(needed.count("libbotan-2.so.19"));
   EXPECT_TRUE(needed.count("libcurl.so.4"));

   // Code compiled into the executable itself: RapidJSON and asio are
   // header-only, and Botan's headers bring inline code of their own.
   auto const symbols = output_of("nm --defined-only -C " + program);
   for (auto const* ns : {"rapidjson::", "asio::", "Botan::"})
      EXPECT_NE(symbols.find(ns), std::string::npos) << ns;

   std::vector<std::string> names;
   for (auto const& p : ui::licence_packages())
      names.emplace_back(p.name);
   EXPECT_EQ(names, (std::vector<std::string>{"Botan", "curl", "rapidjson", "asio"}));
}

}  // namespace
