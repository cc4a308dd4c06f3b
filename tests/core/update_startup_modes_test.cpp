// Start-up modes of the self-update hand-over and their OS utilities, with
// real files and processes. The successful mode "u", which starts another
// program, is tested end to end in the integration tests.
#include "core/startup_modes.hpp"

#include "tests/support/files.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using temp_directory = test_support::temp_dir;
using test_support::read_file;

std::string make_file(std::string const& path, std::string const& text = "copy")
{
   std::ofstream(path, std::ios::binary) << text;
   return path;
}

int call_do_update(std::vector<std::string> args)
{
   args.insert(args.begin(), "zovik-watt-lane");
   std::vector<char*> argv;
   for (auto& a : args)
      argv.push_back(a.data());
   argv.push_back(nullptr);
   return doUpdate(static_cast<int>(args.size()), argv.data());
}

long long elapsed_ms(std::chrono::steady_clock::time_point since)
{
   return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                since)
      .count();
}

// The hand-over's pauses, shortened from a second for these tests.
constexpr long long pause_ms = 200;

class short_pauses : public ::testing::Environment {
public:
   void SetUp() override { set_handover_pause(std::chrono::milliseconds(pause_ms)); }
};
auto* const short_pauses_environment = ::testing::AddGlobalTestEnvironment(new short_pauses);

using test_support::wait_until;  // with the suite's patience, longer under the emulator

// Every remover started before this one has had its pause too once this
// returns: a remover of its own, started last, has removed its marker.
void wait_for_earlier_removers(std::string const& marker)
{
   make_file(marker);
   ASSERT_EQ(call_do_update({"d", marker}), 0);
   ASSERT_TRUE(wait_until([&] { return !fs::exists(marker); })) << "the remover did not run";
}

TEST(startup_modes, anything_but_a_mode_and_a_path_starts_normally_and_touches_nothing)
{
   temp_directory dir;
   std::string const file = make_file(dir / "file");
   std::vector<std::vector<std::string>> const cases{
      {},          {"u"},       {"d"},      {"uu", file}, {"dd", file}, {"D", file},
      {"U", file}, {"x", file}, {"", file}, {" d", file}, {"-d", file},
   };
   for (auto const& args : cases)
      EXPECT_EQ(call_do_update(args), 0) << ::testing::PrintToString(args);
   // Past the pause of mode "d": nothing removed the file.
   wait_for_earlier_removers(dir / "marker");
   EXPECT_TRUE(fs::exists(file));
}

// Start-up spares only the temporary copy (mode "u" with a path) from the
// settings check; every other command line is a start that checks them.
TEST(startup_modes, only_mode_u_with_a_path_is_the_installing_copy)
{
   struct {
      std::vector<std::string> args;
      bool installing;
   } const cases[] = {
      {{"u", "/opt/zwl/zovik-watt-lane"}, true},
      {{"u", "/opt/zwl/zovik-watt-lane", "extra"}, true},
      {{}, false},
      {{"u"}, false},
      {{"d", "/tmp/Zovik-Wattlane"}, false},
      {{"uu", "/opt/zwl/zovik-watt-lane"}, false},
      {{"U", "/opt/zwl/zovik-watt-lane"}, false},
   };
   for (auto const& c : cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), "zovik-watt-lane");
      std::vector<char*> argv;
      for (auto& a : args)
         argv.push_back(a.data());
      argv.push_back(nullptr);
      EXPECT_EQ(installing_copy(static_cast<int>(args.size()), argv.data()), c.installing)
         << ::testing::PrintToString(c.args);
   }
}

TEST(startup_modes, mode_d_starts_normally_and_removes_the_file_a_second_later)
{
   temp_directory dir;
   std::string const copy = make_file(dir / "Zovik-Wattlane");
   std::string const other = make_file(dir / "other");

   auto const start = std::chrono::steady_clock::now();
   // Further arguments are ignored.
   EXPECT_EQ(call_do_update({"d", copy, other}), 0);
   // It returns at once, the copy still there.
   EXPECT_TRUE(fs::exists(copy)) << "removed before its pause had passed";
   ASSERT_TRUE(wait_until([&] { return !fs::exists(copy); })) << "the copy was not removed";
   // A pause only grows on a loaded machine: its floor holds.
   EXPECT_GE(elapsed_ms(start), pause_ms);
   EXPECT_TRUE(fs::exists(other));
}

TEST(startup_modes, mode_d_with_a_missing_file_starts_normally)
{
   temp_directory dir;
   EXPECT_EQ(call_do_update({"d", dir / "missing"}), 0);
   wait_for_earlier_removers(dir / "marker");
   EXPECT_FALSE(fs::exists(dir / "missing"));
   EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(startup_modes, mode_u_that_cannot_copy_returns_2_after_five_pauses)
{
   temp_directory dir;
   auto const start = std::chrono::steady_clock::now();
   EXPECT_EQ(call_do_update({"u", dir / "no such dir/installed"}), 2);
   EXPECT_GE(elapsed_ms(start), 5 * pause_ms);
}

// Takes away the calling thread's effective capabilities while it lives,
// so that file permissions hold for root too.
class without_privileges {
public:
   without_privileges()
   {
      if (::syscall(SYS_capget, &header_, saved_) != 0)
         throw std::runtime_error("capget failed");
      __user_cap_data_struct none[2] = {saved_[0], saved_[1]};
      none[0].effective = none[1].effective = 0;
      if (::syscall(SYS_capset, &header_, none) != 0)
         throw std::runtime_error("capset failed");
   }
   ~without_privileges() { (void)::syscall(SYS_capset, &header_, saved_); }
   without_privileges(without_privileges const&) = delete;
   without_privileges& operator=(without_privileges const&) = delete;

private:
   __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
   __user_cap_data_struct saved_[2]{};
};

TEST(startup_modes, mode_u_that_copies_but_cannot_start_returns_3)
{
   temp_directory dir;
   // Where the directory cannot be written but the installed file can, the
   // copy is written over the file in place. A file that is open for
   // writing cannot be executed (ETXTBSY): the copy over it succeeds, its
   // start fails.
   std::string const installed = make_file(dir / "installed", "old");
   int writer = ::open(installed.c_str(), O_WRONLY | O_CLOEXEC);
   ASSERT_GE(writer, 0);
   fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
   without_privileges const as_a_user;
   // Should the start succeed after all, the copy of this test program
   // would run no tests.
   ::setenv("GTEST_FILTER", "-*", 1);

   auto const start = std::chrono::steady_clock::now();
   EXPECT_EQ(call_do_update({"u", installed}), 3);
   EXPECT_GE(elapsed_ms(start), 5 * pause_ms);
   ::close(writer);

   EXPECT_EQ(read_file(installed), read_file(own_exe_path()));
   struct stat info;
   ASSERT_EQ(::stat(installed.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 07777, 0744u);
}

TEST(startup_modes, failed_update_text_names_the_web_site)
{
   ::setenv("ZWL_WEBSITE_URL", "https://vendor.example.net", 1);
   EXPECT_EQ(update_failed_text(),
             "Update failed!\n\nPlease try again, or download the update manually from "
             "https://vendor.example.net if the issue persists!");
   ::unsetenv("ZWL_WEBSITE_URL");
}

TEST(update_os_utils, temporary_directory_and_update_file_path)
{
   ::unsetenv("TMPDIR");
   EXPECT_EQ(temp_dir(), "/tmp/");
   EXPECT_EQ(join_path(temp_dir(), app_id()), "/tmp/Zovik-Wattlane");
   ::setenv("TMPDIR", "", 1);
   EXPECT_EQ(temp_dir(), "");
   EXPECT_EQ(join_path(temp_dir(), app_id()), "Zovik-Wattlane");
   ::setenv("TMPDIR", "/var/tmp", 1);
   EXPECT_EQ(join_path(temp_dir(), app_id()), "/var/tmp/Zovik-Wattlane");
   ::setenv("TMPDIR", "/var/tmp/", 1);
   EXPECT_EQ(join_path(temp_dir(), app_id()), "/var/tmp/Zovik-Wattlane");
   ::unsetenv("TMPDIR");
}

TEST(update_os_utils, own_path_copy_mode_and_removal)
{
   temp_directory dir;
   std::string const self = own_exe_path();
   EXPECT_EQ(fs::path(self), fs::read_symlink("/proc/self/exe"));
   EXPECT_TRUE(fs::path(self).is_absolute());

   std::string const source = make_file(dir / "source", "new bytes");
   std::string const target = make_file(dir / "target", "older and longer bytes");
   EXPECT_TRUE(copy_over(source, target));
   EXPECT_EQ(read_file(target), "new bytes");
   EXPECT_TRUE(copy_over(source, dir / "fresh"));
   EXPECT_FALSE(copy_over(dir / "missing", target));
   EXPECT_FALSE(copy_over(source, dir / "missing dir/target"));

   ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
   EXPECT_EQ(make_executable(target), 0);
   struct stat info;
   ASSERT_EQ(::stat(target.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 07777, 0744u);
   EXPECT_EQ(make_executable(dir / "missing"), -1);

   EXPECT_TRUE(remove_file(target));
   EXPECT_FALSE(fs::exists(target));
   EXPECT_FALSE(remove_file(target));
}

}  // namespace
