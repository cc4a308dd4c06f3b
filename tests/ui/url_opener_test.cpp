#include "ui/url_opener.hpp"

#include "tests/support/files.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(UrlScheme, OnlyThreeExactSchemesPass)
{
   struct {
      std::string_view text;
      bool accepted;
   } const cases[] = {
      {"http://", true},
      {"https:/", false},
      {"https://", true},
      {"https://example.com/a?b=c", true},
      {"mailto://support@example.com", true},
      {"mailto:support@example.com", false},
      {"HTTP://example.com", false},
      {"Https://example.com", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {" https://example.com", false},
      {"", false},
   };
   for (auto const& c : cases)
      EXPECT_EQ(url_scheme_accepted(c.text), c.accepted) << c.text;
}

// A recording xdg-open first on PATH: it writes its argument count, each
// argument on a line of its own, and where its open descriptors lead.
class OpenUrl : public ::testing::Test {
protected:
   void SetUp() override
   {
      dir_ = fs::temp_directory_path() /
             ("zwl-url-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::create_directories(dir_);
      record_ = dir_ / "record";
      auto script = dir_ / "xdg-open";
      std::ofstream(script) << "#!/bin/sh\n"
                               "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;\n"
                               "  ls -l /proc/$$/fd/ | tr '\\n' ' '; echo; } > \""
                            << (dir_ / "partial").string() << "\"\n"
                            << "mv \"" << (dir_ / "partial").string() << "\" \"" << record_.string()
                            << "\"\n";
      fs::permissions(script, fs::perms::owner_all);
      old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
      setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
   }

   void TearDown() override
   {
      setenv("PATH", old_path_.c_str(), 1);
      fs::remove_all(dir_);
   }

   // The recorded lines, or none when the opener did not run within `wait`.
   // What xdg-open recorded, once it has; empty when it did not run within
   // the wait (the callers that expect a run check for lines).
   std::vector<std::string> recorded(std::chrono::milliseconds wait = test_support::patience)
   {
      static_cast<void>(test_support::wait_until([&] { return fs::exists(record_); }, wait));
      return test_support::lines_of(test_support::read_file(record_));
   }

   void open(std::string const& text)
   {
      open_url(text.data(), static_cast<std::uint16_t>(text.size()));
   }

   fs::path dir_;
   fs::path record_;
   std::string old_path_;
};

TEST_F(OpenUrl, ShellCharactersReachTheOpenerAsOneArgument)
{
   auto marker = dir_ / "pwned";
   std::string url = "https://example.com/a b?q=\"x\"&r='y'; touch " + marker.string() +
                     " & touch " + marker.string() + " $(touch " + marker.string() + ")`touch " +
                     marker.string() + "`";
   open(url);
   auto lines = recorded();
   ASSERT_GE(lines.size(), 2u);
   EXPECT_EQ(lines[0], "1");
   EXPECT_EQ(lines[1], url);
   EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenUrl, RejectedTextStartsNothing)
{
   open("ftp://example.com");
   open("mailto:someone@example.com");
   open_url("https://example.com", 0);
   EXPECT_TRUE(recorded(300ms).empty());
}

TEST_F(OpenUrl, TakesExactlyTheGivenLengthAndStopsAtANul)
{
   char const text[] = "https://example.com/keep\0/after-nul/and-beyond";
   open_url(text, 34);  // up to "/after-nul"; the opener sees up to the NUL
   auto lines = recorded();
   ASSERT_GE(lines.size(), 2u);
   EXPECT_EQ(lines[1], "https://example.com/keep");

   fs::remove(record_);
   std::string longer = "https://example.com/cut-here-NOT-THIS";
   open_url(longer.data(), 28);
   lines = recorded();
   ASSERT_GE(lines.size(), 2u);
   EXPECT_EQ(lines[1], "https://example.com/cut-here");
}

TEST_F(OpenUrl, OpenerInheritsNoDescriptorOfTheProgram)
{
   // Stands for the session's socket or the X connection: opened without
   // O_CLOEXEC, it must still not reach the browser.
   auto marker = dir_ / "leak-marker";
   std::ofstream(marker) << "x";
   int fd = ::open(marker.c_str(), O_RDONLY);
   ASSERT_GE(fd, 3);
   open("https://example.com/");
   auto lines = recorded();
   ::close(fd);
   ASSERT_EQ(lines.size(), 3u);
   EXPECT_NE(lines[2].find("partial"), std::string::npos) << lines[2];
   EXPECT_EQ(lines[2].find("leak-marker"), std::string::npos) << lines[2];
}

TEST_F(OpenUrl, LeavesNoZombie)
{
   open("http://example.com/");
   ASSERT_FALSE(recorded().empty());
   // Children of this process: every one, or only those that ended and
   // were never reaped.
   auto children = [](bool zombies_only) {
      int count = 0;
      for (auto const& entry : fs::directory_iterator("/proc")) {
         std::ifstream stat(entry.path() / "stat");
         std::string line;
         if (!std::getline(stat, line))
            continue;
         // pid (comm) state ppid ...; comm may hold blanks, so start after ')'.
         auto close = line.rfind(')');
         if (close == std::string::npos)
            continue;
         std::istringstream rest(line.substr(close + 2));
         char state = 0;
         int ppid = 0;
         rest >> state >> ppid;
         if (ppid == getpid() && (!zombies_only || state == 'Z'))
            ++count;
      }
      return count;
   };
   // The opener may still be running after it recorded its call: wait until
   // it has ended and been reaped, not only until it is no zombie yet.
   int left = 0, zombies = 0;
   EXPECT_TRUE(test_support::wait_until([&] {
      left = children(false);
      zombies = children(true);
      return left == 0;
   })) << left
       << " children of the program left, " << zombies << " of them never reaped";
}

}  // namespace
