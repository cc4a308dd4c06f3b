// The About box names exactly the shared libraries that the built program
// really uses: the NEEDED entries of the executable, each mapped to its
// Debian package, against the packages whose licences the text carries.
#include "ui/licence.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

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

// The Debian package owning a library found by its soname.
std::string package_of(std::string const& soname)
{
   static std::string const cache = output_of("/sbin/ldconfig -p");
   auto key = "\t" + soname + " (libc6,x86-64) => ";
   auto at = cache.find(key);
   if (at == std::string::npos)
      return "?" + soname;
   auto start = at + key.size();
   std::string path = cache.substr(start, cache.find('\n', start) - start);
   for (std::string candidate : {path, std::filesystem::canonical(path).string()}) {
      auto owner = output_of("dpkg -S " + candidate + " 2>/dev/null");
      if (!owner.empty())
         return owner.substr(0, owner.find(':'));
   }
   return "?" + path;
}

TEST(licence_of_the_program, names_exactly_the_libraries_it_links)
{
   std::string program = std::string(ZWL_BUILD_DIR) + "/zovik-watt-lane";
   ASSERT_TRUE(std::filesystem::exists(program));
   auto dynamic = output_of("readelf -d " + program);
   std::set<std::string> linked;
   std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
   for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), needed), end; it != end; ++it)
      linked.insert(package_of((*it)[1]));
   ASSERT_FALSE(linked.empty());
   // The platform's C and C++ runtime (and the sanitizers' in those builds).
   for (auto const* runtime : {"libc6", "libstdc++6", "libgcc-s1", "libasan8", "libubsan1",
                               "libtsan2"})
      linked.erase(runtime);

   std::set<std::string> in_text;
   for (auto const& p : viewers::licence_packages()) {
      std::string package(p.package);
      // Compiled in rather than linked: header-only libraries and fonts.
      if (package == "rapidjson-dev" || package == "libasio-dev" || package.starts_with("fonts-"))
         continue;
      in_text.insert(package);
   }
   EXPECT_EQ(in_text, linked);
}

}  // namespace
