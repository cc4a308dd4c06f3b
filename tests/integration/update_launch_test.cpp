// Starting a detached program: exactly the arguments given, exactly one
// process, no shell, no zombie left behind.
#include "update_support.hpp"

#include "core/os_utils.hpp"
#include "tests/support/emulator_limits.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

using namespace update_test;

namespace {

struct child {
   pid_t pid;
   char state;
};

// Every process whose parent is this one.
std::vector<child> children()
{
   std::vector<child> out;
   for (pid_t pid : children_of(::getpid()))
      out.push_back({pid, process_state(pid)});
   return out;
}

class launch_detached_test : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-update"};
   std::string const log = dir / "events.log";

   void SetUp() override
   {
      ::setenv("ZWL_PROBE_LOG", log.c_str(), 1);
      ::unsetenv("ZWL_PROBE_CHECK");
   }
};

}  // namespace

TEST_F(launch_detached_test, starts_exactly_one_process_with_the_arguments_unchanged)
{
   if (!child_subreaper_allowed())
      GTEST_SKIP() << emulator_limit("a process cannot become the subreaper of what it starts");
   if (!proc_exe_names_the_program())
      GTEST_SKIP() << emulator_limit("/proc/<pid>/exe names the emulator, not the program");
   // As the subreaper of what we start, the program comes back to us once
   // its real parent has gone, so it can be counted and its state read.
   ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
   ::setenv("ZWL_PROBE_LINGER_MS", "1500", 1);
   std::string const odd_path = dir / "a dir/with \"double\" and 'single' quotes; $HOME *";
   std::vector<std::string> const args{"d", odd_path};
   // A descriptor this process holds without close-on-exec, as a socket or a
   // device handle might be: the program must not inherit it.
   std::string const held = dir / "held open";
   int const held_fd = ::open(held.c_str(), O_CREAT | O_RDWR, 0600);
   ASSERT_GE(held_fd, 0);

   ASSERT_TRUE(launch_detached(ZWL_UPDATE_PROBE, args));
   ::close(held_fd);

   auto const now = children();
   ASSERT_EQ(now.size(), 1u) << "exactly the program, the helper process already reaped";
   EXPECT_NE(now[0].state, 'Z');
   std::vector<std::string> expected{ZWL_UPDATE_PROBE, "d", odd_path};
   std::error_code ec;
   EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(now[0].pid) + "/exe", ec),
             fs::path(ZWL_UPDATE_PROBE));
   EXPECT_EQ(command_line(now[0].pid), expected);
   for (auto const& fd : fs::directory_iterator("/proc/" + std::to_string(now[0].pid) + "/fd", ec))
      EXPECT_NE(fs::read_symlink(fd.path(), ec), fs::path(held)) << "inherited " << fd.path();
   EXPECT_EQ(wait_for_exit(now[0].pid, patience), 0);

   auto const events = probe_events(log);
   ASSERT_FALSE(events.empty());
   EXPECT_EQ(events[0].pid, now[0].pid);
   EXPECT_EQ(start_args(events[0]), expected);
   EXPECT_TRUE(children().empty());
   ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(launch_detached_test, returns_without_waiting_for_the_program)
{
   // The program lingers far longer than any start takes, even on a loaded
   // machine: had the call waited, its end would be logged already.
   ::setenv("ZWL_PROBE_LINGER_MS", "60000", 1);
   ASSERT_TRUE(launch_detached(ZWL_UPDATE_PROBE, {"x"}));
   auto const at_return = probe_events(log);
   EXPECT_TRUE(at_return.empty() || at_return.back().name != "exit")
      << "the call waited for the program to end";
   EXPECT_TRUE(children().empty()) << "no child of ours, so no zombie can stay";
   // It runs on: end it here rather than wait out its minute.
   ASSERT_TRUE(wait_until([&] { return !probe_events(log).empty(); }))
      << "the program did not start";
   pid_t const started = probe_events(log).front().pid;
   EXPECT_EQ(::kill(started, SIGTERM), 0);
   ASSERT_TRUE(wait_until([&] { return ::kill(started, 0) != 0; })) << "the program did not end";
}

TEST_F(launch_detached_test, a_program_that_cannot_start_reports_false)
{
   std::string const not_a_program = dir / "text";
   std::ofstream(not_a_program) << "just text\n";
   ASSERT_EQ(::chmod(not_a_program.c_str(), 0755), 0);
   // Without any execute bit even root cannot run it.
   std::string const not_executable = dir / "probe-copy";
   fs::copy_file(ZWL_UPDATE_PROBE, not_executable);
   ASSERT_EQ(::chmod(not_executable.c_str(), 0644), 0);
   // A program found only by a search of PATH must not be found.
   fs::create_directory(dir / "bin");
   fs::copy_file(ZWL_UPDATE_PROBE, dir / "bin/zwl-probe-on-path");
   std::string const path = dir.file("bin") + ":" + std::getenv("PATH");
   ::setenv("PATH", path.c_str(), 1);

   struct case_row {
      char const* what;
      std::string path;
   };
   for (auto const& row :
        {case_row{"missing", dir / "missing"}, case_row{"no format the kernel runs", not_a_program},
         case_row{"no execute permission", not_executable},
         case_row{"a name found on PATH only", "zwl-probe-on-path"}}) {
      SCOPED_TRACE(row.what);
      EXPECT_FALSE(launch_detached(row.path, {"d", dir / "x"}));
      EXPECT_TRUE(children().empty());
   }
   EXPECT_TRUE(probe_events(log).empty()) << "none of them ran";
}
