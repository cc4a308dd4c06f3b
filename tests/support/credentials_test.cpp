// The tests' credentials: a set that a test holds stays as it was while
// another run makes new ones in the same place.
#include "tests/support/credentials.hpp"

#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace test_support;

namespace {

std::map<std::string, std::string> contents(fs::path const& dir)
{
   std::map<std::string, std::string> files;
   for (auto const& entry : fs::directory_iterator(dir))
      files[entry.path().filename().string()] = read_file(entry.path());
   return files;
}

// The files of dir that differ from `before`: changed, gone or new.
std::vector<std::string> changed(fs::path const& dir,
                                 std::map<std::string, std::string> const& before)
{
   auto now = contents(dir);
   std::vector<std::string> names;
   for (auto const& [name, text] : before)
      if (!now.count(name) || now.at(name) != text)
         names.push_back(name);
   for (auto const& [name, text] : now)
      if (!before.count(name))
         names.push_back(name);
   return names;
}

}  // namespace

TEST(credentials, a_renewal_leaves_the_held_set_whole_and_removes_the_unheld_ones)
{
   temp_dir tmp;
   auto link = tmp / "credentials";
   // A folder of the layout before sets had folders of their own.
   fs::create_directories(link);
   write_file(link / "complete", "");

   auto first = renew_credentials(link);
   ASSERT_TRUE(fs::is_symlink(link));
   auto held = hold_current_credentials(link);
   ASSERT_TRUE(held);
   ASSERT_EQ(fs::canonical(first), *held);
   auto before = contents(*held);
   ASSERT_TRUE(before.count("complete"));
   ASSERT_TRUE(before.count("client.pem"));

   auto second = renew_credentials(link);
   EXPECT_NE(fs::canonical(second), *held);
   EXPECT_EQ(fs::canonical(link), fs::canonical(second));
   EXPECT_EQ(changed(*held, before), std::vector<std::string>{});

   // Nobody holds the second set: the third making removes it, and still
   // not the held one. Nothing else is left (the old layout's folder went
   // with the first making).
   auto third = renew_credentials(link);
   EXPECT_EQ(fs::canonical(link), fs::canonical(third));
   EXPECT_FALSE(fs::exists(second));
   EXPECT_EQ(changed(*held, before), std::vector<std::string>{});
   std::vector<fs::path> sets;
   for (auto const& entry : fs::directory_iterator(link.string() + ".sets"))
      sets.push_back(fs::canonical(entry.path()));
   std::sort(sets.begin(), sets.end());
   auto expected = std::vector<fs::path>{*held, fs::canonical(third)};
   std::sort(expected.begin(), expected.end());
   EXPECT_EQ(sets, expected);
}
