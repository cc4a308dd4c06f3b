// Installing the new executable beside the installed one and renaming it
// over it, with real files and a real running program.
#include "core/install_executable.hpp"
#include "core/os_utils.hpp"

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <pthread.h>

#include <sys/stat.h>

namespace {

using namespace test_support;

class install_executable_test : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-install"};
   std::string const source = dir / "new";
   std::string const installed = dir / "zovik-watt-lane";

   void SetUp() override
   {
      write_file(source, "new build");
      write_file(installed, "old build, longer");
   }

   mode_t mode_of(std::string const& path) const
   {
      struct stat info;
      return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
   }
};

}  // namespace

TEST_F(install_executable_test, replaces_the_file_and_removes_only_leftovers_of_its_own_kind)
{
   std::string const leftover = dir / ".zovik-watt-lane.update-a1B2c3";
   write_file(leftover, "half a build");
   // Not of our pattern or not a file of ours: they stay.
   // Only mkostemp's names: six letters or digits after the prefix.
   std::vector<std::string> const kept{
      dir / ".zovik-watt-lane.update-a1B2c34", dir / "other", dir / ".other.update-a1B2c3",
      dir / ".zovik-watt-lane.update-my.txt", dir / ".zovik-watt-lane.update-a b-c_"};
   for (auto const& file : kept)
      write_file(file, "kept");
   fs::create_symlink(dir / "other", dir / ".zovik-watt-lane.update-linkXX");

   EXPECT_EQ(install_executable(source, installed), install_outcome::installed);
   EXPECT_EQ(read_file(installed), "new build");
   EXPECT_EQ(mode_of(installed), 0744u);
   EXPECT_FALSE(fs::exists(leftover));
   for (auto const& file : kept)
      EXPECT_EQ(read_file(file), "kept") << file;
   EXPECT_TRUE(fs::is_symlink(dir / ".zovik-watt-lane.update-linkXX"));
}

TEST_F(install_executable_test, the_installed_file_keeps_its_owner_and_group)
{
   if (::geteuid() != 0)
      GTEST_SKIP() << "only root can give a file to another owner";
   ASSERT_EQ(::chown(installed.c_str(), 65534, 65534), 0);
   // What root's ended attempt left, given to the owner, is removed too;
   // another user's file of that name stays.
   std::string const leftover = dir / ".zovik-watt-lane.update-Zz09aB";
   std::string const others = dir / ".zovik-watt-lane.update-Zz09aC";
   write_file(leftover, "half a build");
   write_file(others, "kept");
   ASSERT_EQ(::chown(leftover.c_str(), 65534, 65534), 0);
   ASSERT_EQ(::chown(others.c_str(), 65533, 65534), 0);
   EXPECT_EQ(install_executable(source, installed), install_outcome::installed);
   EXPECT_FALSE(fs::exists(leftover));
   EXPECT_EQ(read_file(others), "kept");
   EXPECT_EQ(read_file(installed), "new build");
   struct stat info;
   ASSERT_EQ(::stat(installed.c_str(), &info), 0);
   EXPECT_EQ(info.st_uid, 65534u);
   EXPECT_EQ(info.st_gid, 65534u);
   EXPECT_EQ(info.st_mode & 07777, 0744u);
}

TEST_F(install_executable_test, a_link_at_the_installed_path_keeps_pointing_at_the_new_file)
{
   std::string const link = dir / "link";
   fs::create_symlink(installed, link);
   EXPECT_EQ(install_executable(source, link), install_outcome::installed);
   EXPECT_TRUE(fs::is_symlink(link));
   EXPECT_EQ(read_file(installed), "new build");
}

TEST_F(install_executable_test, a_file_a_program_runs_from_is_left_alone)
{
   // The system's own sleep, which the kernel runs itself even where this
   // test runs under an emulator, so its file is always write-protected.
   std::string const program = dir / "running";
   fs::copy_file(find_program("sleep", current_environment()), program);
   fs::permissions(program, fs::perms::owner_all);
   std::string const before = read_file(program);
   child_process sleeper({program, "60"}, current_environment(), child_process::options{});
   std::string const maps = "/proc/" + std::to_string(sleeper.pid()) + "/maps";
   wait_for("the program to start",
            [&] { return read_file(maps).find(program) != std::string::npos; });

   // The file the hand-over began with, still running: the old program.
   installed_identity const first_seen = identify_installed(program);
   EXPECT_EQ(install_executable(source, program, {}, first_seen), install_outcome::target_busy);
   EXPECT_EQ(read_file(program), before);
   // Another file renamed over it since and running: another hand-over's
   // build, started by it. Whatever its bytes, this one ends.
   sleeper.kill_now();
   std::string const theirs = dir / "their build";
   fs::copy_file(program, theirs);
   fs::rename(theirs, program);
   child_process started_by_them({program, "60"}, current_environment(), child_process::options{});
   wait_for("their program to start", [&] {
      return read_file("/proc/" + std::to_string(started_by_them.pid()) + "/maps").find(program) !=
             std::string::npos;
   });
   bool started = false;
   EXPECT_EQ(install_executable(
                source, program, [&] { return started = true; }, first_seen),
             install_outcome::started_by_another);
   EXPECT_FALSE(started);
   EXPECT_EQ(read_file(program), before);
   started_by_them.kill_now();
   EXPECT_EQ(install_executable(source, program), install_outcome::installed);
   EXPECT_EQ(read_file(program), "new build");
}

TEST_F(install_executable_test,
       a_signal_that_arrives_first_keeps_the_old_file_when_it_would_end_the_program)
{
   struct signal_case {
      int sig;
      bool ignored;  // ignored, as `nohup` leaves SIGHUP
      bool ends;     // whether it would end the program once delivered
   };
   for (auto const& c : {signal_case{SIGTERM, false, true}, signal_case{SIGUSR1, false, true},
                         signal_case{SIGPIPE, false, true}, signal_case{SIGHUP, true, false},
                         signal_case{SIGWINCH, false, false}}) {
      SCOPED_TRACE(strsignal(c.sig));
      write_file(installed, "old build, longer");
      struct sigaction ignore {
      }, before{};
      ignore.sa_handler = SIG_IGN;
      if (c.ignored) {
         ASSERT_EQ(::sigaction(c.sig, &ignore, &before), 0);
      }
      // The signal is kept pending in this thread, as the hold keeps it
      // while a copy is written; then taken, so that it ends nothing here.
      sigset_t one, previous;
      sigemptyset(&one);
      sigaddset(&one, c.sig);
      ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &one, &previous), 0);
      ASSERT_EQ(::pthread_kill(::pthread_self(), c.sig), 0);

      EXPECT_EQ(install_executable(source, installed),
                c.ends ? install_outcome::failed : install_outcome::installed);

      timespec none{0, 0};
      EXPECT_EQ(::sigtimedwait(&one, nullptr, &none), c.sig);
      ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &previous, nullptr), 0);
      if (c.ignored) {
         ASSERT_EQ(::sigaction(c.sig, &before, nullptr), 0);
      }
      EXPECT_EQ(read_file(installed), c.ends ? "old build, longer" : "new build");
      std::vector<std::string> names;
      for (auto const& entry : fs::directory_iterator(dir.path()))
         names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"new", "zovik-watt-lane"}))
         << "something was left beside the installed file";
   }
}

TEST_F(install_executable_test,
       a_missing_file_is_refused_and_one_that_holds_the_build_already_is_only_started)
{
   struct outcome_case {
      char const* name;
      std::string target;
      install_outcome expected;
      bool started;
   };
   std::string const same = dir / "same";
   write_file(same, "new build");
   struct stat before;
   ASSERT_EQ(::stat(same.c_str(), &before), 0);
   for (auto const& c :
        {outcome_case{"missing", dir / "missing", install_outcome::failed, false},
         outcome_case{"link to nothing", dir / "dangling", install_outcome::failed, false},
         outcome_case{"the same bytes, not running", same, install_outcome::installed, true}}) {
      SCOPED_TRACE(c.name);
      if (std::string(c.name) == "link to nothing")
         fs::create_symlink(dir / "nothing", c.target);
      bool started = false;
      EXPECT_EQ(install_executable(source, c.target, [&] { return started = true; }), c.expected);
      EXPECT_EQ(started, c.started);
   }
   EXPECT_FALSE(fs::exists(dir / "missing"));
   EXPECT_FALSE(fs::exists(dir / "nothing"));
   struct stat after;
   ASSERT_EQ(::stat(same.c_str(), &after), 0);
   EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
   EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "written again";
   EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "written again";
   EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(install_executable_test, the_new_file_starts_on_the_first_try)
{
   // A real program, started by the real launcher while the attempt still
   // holds what it holds: nothing may keep the file open for writing then.
   std::string const program = read_file(find_program("true", current_environment()));
   write_file(source, program);
   EXPECT_EQ(install_executable(source, installed,
                                [&] {
                                   return launch_detached(installed, {"d", source});
                                }),
             install_outcome::installed);
   EXPECT_TRUE(read_file(installed) == program) << "not the new build";
}
