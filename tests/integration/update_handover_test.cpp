// The whole self-update hand-over with real processes: an installed copy
// finds a newer build on the HTTPS update host, asks, downloads and checks
// it, starts it as the temporary copy and ends; the temporary copy replaces
// the installed file (retrying while it is still busy), restarts it with
// "d", and the restarted program removes the temporary copy a second later.
#include "update_support.hpp"

#include "core/digest.hpp"
#include "core/update_check.hpp"

#include "tests/support/emulator_limits.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace update_test;

namespace {

class update_handover_test : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-update"};
   std::string const log = dir / "events.log";
   std::string const temp_copy = dir / "Zovik-Wattlane";

   void SetUp() override
   {
      ::setenv("TMPDIR", dir.path().c_str(), 1);
      ::setenv("ZWL_PROBE_LOG", log.c_str(), 1);
      ::setenv("ZWL_WEBSITE_URL", "https://www.example.org/zwl", 1);
      ::unsetenv("ZWL_PROBE_CHECK");
   }

   // The next test makes its directory where this one was made.
   void TearDown() override { ::setenv("TMPDIR", dir.path().parent_path().c_str(), 1); }

   std::vector<probe_event> events_of(pid_t pid) const
   {
      std::vector<probe_event> out;
      for (auto const& e : probe_events(log))
         if (e.pid == pid)
            out.push_back(e);
      return out;
   }

   static probe_event const* find(std::vector<probe_event> const& events, std::string const& name)
   {
      for (auto const& e : events)
         if (e.name == name)
            return &e;
      return nullptr;
   }

   // The programs started at an installed path in mode "d".
   std::vector<pid_t> restarts() const
   {
      std::vector<pid_t> out;
      for (auto const& e : probe_events(log))
         if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "d")
            out.push_back(e.pid);
      return out;
   }

   // What a copy in mode "u" reported: "result <n>", then "alert" when it
   // showed one.
   std::string outcome_of(pid_t copy) const
   {
      std::string out;
      for (auto const& e : events_of(copy))
         if (e.name == "result" || e.name == "alert")
            out += (out.empty() ? "" : ", ") + e.name + (e.name == "result" ? " " + e.detail : "");
      return out;
   }

   // The file names in a folder, sorted.
   static std::vector<std::string> names_in(fs::path const& folder)
   {
      std::vector<std::string> names;
      for (auto const& entry : fs::directory_iterator(folder))
         names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
   }
};

std::string const waiting =
   "Waiting for the running program to end before installing the update.\n";

std::size_t times_waited(std::string const& messages)
{
   std::size_t count = 0;
   for (auto at = messages.find(waiting); at != std::string::npos;
        at = messages.find(waiting, at + 1))
      ++count;
   return count;
}

// The processes that run the file at `path` (its present inode).
std::vector<pid_t> programs_running(std::string const& path)
{
   std::vector<pid_t> out;
   struct stat file;
   if (::stat(path.c_str(), &file) != 0)
      return out;
   for (auto const& entry : fs::directory_iterator("/proc")) {
      std::string const name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos)
         continue;
      struct stat exe;
      if (::stat((entry.path() / "exe").c_str(), &exe) == 0 && exe.st_dev == file.st_dev &&
          exe.st_ino == file.st_ino)
         out.push_back(static_cast<pid_t>(std::stol(name)));
   }
   return out;
}

// The environment of a copy that the refusals library makes see a file
// system that refuses `variable`'s call with `error`.
environment refusing(char const* variable, int error)
{
   environment env = current_environment();
   env["LD_PRELOAD"] = ZWL_UPDATE_REFUSALS;
   env[variable] = std::to_string(error);
   // AddressSanitizer wants its runtime loaded first; the library has no
   // part in what it checks.
   env["ASAN_OPTIONS"] +=
      (env["ASAN_OPTIONS"].empty() ? "" : ":") + std::string("verify_asan_link_order=0");
   return env;
}

}  // namespace

TEST_F(update_handover_test, an_installed_copy_is_replaced_by_the_newer_build_and_restarted)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so the "
                                     "temporary copy cannot tell that the old program still runs");
   // The installed program differs from the served build by trailing bytes
   // (which do not stop it from running), so its replacement is visible.
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::create_directories(fs::path(installed).parent_path());
   fs::copy_file(ZWL_UPDATE_PROBE, installed);
   std::ofstream(installed, std::ios::app | std::ios::binary) << "old build";
   ASSERT_EQ(::chmod(installed.c_str(), 0755), 0);
   std::string const served = read_file(ZWL_UPDATE_PROBE);

   update_host host(test_credentials(), ZWL_UPDATE_PROBE, dir / "host.log");
   ::setenv("CURL_CA_BUNDLE", host.certificate().c_str(), 1);
   ::setenv("ZWL_UPDATE_URL", host.description_url("good").c_str(), 1);
   ::setenv("ZWL_PROBE_CHECK", "silent", 1);
   ::setenv("ZWL_PROBE_ANSWER", "1", 1);
   // The old program keeps running after it stopped its loop until the
   // temporary copy has been refused for that reason, then ends. The
   // restarted program lingers too, past the removal of the temporary copy.
   std::string const release = dir / "release";
   ::setenv("ZWL_PROBE_LINGER_UNTIL", release.c_str(), 1);
   ::setenv("ZWL_PROBE_LINGER_MS", "2500", 1);
   std::string const messages = dir / "stderr.log";
   child_process::options to_file;
   to_file.stderr_file = messages;  // the copies it starts write there too
   auto const old_program = std::make_unique<child_process>(std::vector<std::string>{installed},
                                                            current_environment(), to_file);
   std::string const waiting =
      "Waiting for the running program to end before installing the update.\n";
   ASSERT_TRUE(wait_until([&] { return read_file(messages).find(waiting) != std::string::npos; }))
      << "the temporary copy did not wait for the old program; it said: " << read_file(messages);
   EXPECT_EQ(read_file(installed), served + "old build") << "replaced while it ran";
   write_file(release, "");
   EXPECT_EQ(old_program->wait_exit(patience), 0);
   ::unsetenv("ZWL_PROBE_LINGER_UNTIL");

   // Wait for the restarted program to end: it lingers past the removal.
   pid_t restarted = 0;
   ASSERT_TRUE(wait_until([&] {
      for (auto const& e : probe_events(log))
         if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "d")
            restarted = e.pid;
      return restarted != 0 && find(events_of(restarted), "exit");
   }));

   // The old program asked the question, handed over and ended.
   auto const old_events = events_of(old_program->pid());
   ASSERT_TRUE(find(old_events, "ask"));
   EXPECT_EQ(find(old_events, "ask")->detail,
             "New version available: 2025-05-11\n\nWould you like to update now?");
   ASSERT_TRUE(find(old_events, "stop"));
   EXPECT_FALSE(find(old_events, "error"));
   long long const old_exit = find(old_events, "exit")->ms;

   // The temporary copy ran in mode "u" with the installed path.
   pid_t temp_program = 0;
   for (auto const& e : probe_events(log))
      if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "u")
         temp_program = e.pid;
   ASSERT_NE(temp_program, 0);
   auto const temp_events = events_of(temp_program);
   EXPECT_EQ(start_args(temp_events[0]), (std::vector<std::string>{temp_copy, "u", installed}));
   ASSERT_TRUE(find(temp_events, "result"));
   EXPECT_EQ(find(temp_events, "result")->detail, "1");
   // Refused while the old program ran (above), it installed itself only
   // after that program's end.
   EXPECT_GE(find(temp_events, "result")->ms, old_exit);

   // The installed path now holds the served build, mode 0744, and was
   // started with "d" and the temporary copy's path.
   EXPECT_EQ(read_file(installed), served);
   struct stat info;
   ASSERT_EQ(::stat(installed.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 07777, 0744u);
   auto const restarted_events = events_of(restarted);
   EXPECT_EQ(start_args(restarted_events[0]),
             (std::vector<std::string>{installed, "d", temp_copy}));
   EXPECT_EQ(find(restarted_events, "result")->detail, "0");
   EXPECT_FALSE(find(restarted_events, "ask")) << "the restarted copy does not update again";

   // The temporary copy was removed about a second after the restart.
   EXPECT_FALSE(fs::exists(fs::symlink_status(temp_copy)));

   // Both requests of the check went to the host.
   auto const requests = host.requests();
   ASSERT_EQ(requests.size(), 2u);
   EXPECT_EQ(requests[1].first, "/file");
}

TEST_F(update_handover_test, the_temporary_copy_is_removed_a_second_after_the_restart)
{
   std::string const copy = dir / "Zovik-Wattlane";
   fs::copy_file(ZWL_UPDATE_PROBE, copy);
   ::setenv("ZWL_PROBE_LINGER_MS", "2000", 1);

   auto const restarted = start({ZWL_UPDATE_PROBE, "d", copy});
   long long removed_at = 0;
   ASSERT_TRUE(wait_until([&] {
      if (fs::exists(fs::symlink_status(copy)))
         return false;
      removed_at = monotonic_ms();
      return true;
   }));
   EXPECT_EQ(restarted->wait_exit(patience), 0);

   // The remover starts inside doUpdate, just before the program records
   // its result and goes on normally; the file goes a second after that.
   auto const events = events_of(restarted->pid());
   ASSERT_GE(events.size(), 3u);
   EXPECT_EQ(events[1].name, "result");
   EXPECT_EQ(events[1].detail, "0");
   // The pause can only grow on a loaded machine: its floor holds.
   EXPECT_GE(removed_at - events[1].ms, 950);
   EXPECT_EQ(events.back().name, "exit");
   EXPECT_GT(events.back().ms, removed_at) << "it kept running meanwhile";
}

TEST_F(update_handover_test, a_copy_that_cannot_write_the_installed_path_shows_update_failed)
{
   std::string const copy = dir / "Zovik-Wattlane";
   fs::copy_file(ZWL_UPDATE_PROBE, copy);
   std::string const unreachable = dir / "no such dir/installed";

   auto const temp_program = start({copy, "u", unreachable});
   EXPECT_EQ(temp_program->wait_exit(patience), 0);

   auto const events = events_of(temp_program->pid());
   ASSERT_TRUE(find(events, "result"));
   EXPECT_EQ(find(events, "result")->detail, "2");
   ASSERT_TRUE(find(events, "alert"));
   EXPECT_EQ(find(events, "alert")->detail,
             "Update failed!\n\nPlease try again, or download the update manually from "
             "https://www.example.org/zwl if the issue persists!");
   // Five attempts, each after a pause of one second.
   auto const took = find(events, "result")->ms - events[0].ms;
   EXPECT_GE(took, 5000);
   EXPECT_TRUE(fs::exists(copy)) << "the temporary copy stays for another try";
   EXPECT_FALSE(fs::exists(fs::path(unreachable).parent_path()));
}

TEST_F(update_handover_test, two_copies_handing_over_at_once_leave_one_whole_build_and_one_program)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so a copy "
                                     "cannot tell that the restarted program runs");
   struct pair_case {
      char const* name;
      std::string first, second;  // what follows the served build in each copy
   };
   std::string const served = read_file(ZWL_UPDATE_PROBE);
   // Two running instances both accepted an update: the same one, or two
   // different ones offered to each.
   pair_case const cases[] = {{"one build", "", ""}, {"two builds", " first", " second"}};
   int round = 0;
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      write_file(log, "");
      fs::path const folder = dir / ("round " + std::to_string(++round));
      std::string const installed = folder / "installed dir/zovik watt lane";
      fs::create_directories(fs::path(installed).parent_path());
      place_build(installed, "old build");
      std::string const first_copy = folder / "first", second_copy = folder / "second";
      place_build(first_copy, c.first);
      place_build(second_copy, c.second);
      // Every program started at the installed path runs until released.
      std::string const release = folder / "release";
      ::setenv("ZWL_PROBE_LINGER_UNTIL", release.c_str(), 1);

      auto const first = start({first_copy, "u", installed});
      auto const second = start({second_copy, "u", installed});
      EXPECT_EQ(first->wait_exit(patience), 0);
      EXPECT_EQ(second->wait_exit(patience), 0);
      ::unsetenv("ZWL_PROBE_LINGER_UNTIL");

      // A copy's start returns once the program runs, before the copy ends.
      auto const running = programs_running(installed);
      EXPECT_EQ(running.size(), 1u) << "programs running the installed file";
      std::string const now = read_file(installed);
      EXPECT_TRUE(now == served + c.first || now == served + c.second)
         << "the installed file is neither build: " << now.size() << " bytes";
      for (auto const* copy : {first.get(), second.get()})
         EXPECT_EQ(outcome_of(copy->pid()), "result 1");
      EXPECT_EQ(names_in(fs::path(installed).parent_path()),
                std::vector<std::string>{"zovik watt lane"});

      write_file(release, "");
      EXPECT_TRUE(wait_until([&] { return programs_running(installed).empty(); }))
         << "the restarted program did not end";
   }
}

TEST_F(update_handover_test, an_update_that_is_the_installed_build_itself_is_restarted)
{
   // The update host offered the very build that is installed (as the
   // demo's does): nothing is written, and the program still comes back.
   std::string const installed = dir / "installed";
   fs::copy_file(ZWL_UPDATE_PROBE, installed);
   fs::copy_file(ZWL_UPDATE_PROBE, temp_copy);
   struct stat before;
   ASSERT_EQ(::stat(installed.c_str(), &before), 0);

   auto const copy = start({temp_copy, "u", installed});
   EXPECT_EQ(copy->wait_exit(patience), 0);
   auto const events = events_of(copy->pid());
   ASSERT_TRUE(find(events, "result"));
   EXPECT_EQ(find(events, "result")->detail, "1");
   EXPECT_FALSE(find(events, "alert")) << find(events, "alert")->detail;

   pid_t restarted = 0;
   ASSERT_TRUE(wait_until([&] {
      for (auto const& e : probe_events(log))
         if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "d")
            restarted = e.pid;
      return restarted != 0 && find(events_of(restarted), "exit");
   })) << "the installed build was not started again";
   struct stat after;
   ASSERT_EQ(::stat(installed.c_str(), &after), 0);
   EXPECT_EQ(after.st_ino, before.st_ino) << "the same bytes were written again";
}

TEST_F(update_handover_test,
       the_installed_build_offered_again_comes_back_when_the_old_program_ends_late)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so the "
                                     "copy cannot tell that the old program still runs");
   // The demo's update: the offered build is the installed one, and the old
   // program takes its time to end.
   std::string const installed = dir / "installed";
   fs::copy_file(ZWL_UPDATE_PROBE, installed);
   fs::copy_file(ZWL_UPDATE_PROBE, temp_copy);
   ::setenv("ZWL_PROBE_LINGER_UNTIL", (dir / "never").c_str(), 1);
   auto const old_program = start({installed});
   ::unsetenv("ZWL_PROBE_LINGER_UNTIL");
   wait_for("the old program to start",
            [&] { return find(events_of(old_program->pid()), "result") != nullptr; });

   std::string const messages = dir / "stderr.log";
   child_process::options to_file;
   to_file.stderr_file = messages;
   child_process copy({temp_copy, "u", installed}, current_environment(), to_file);
   wait_for_state(
      "the copy to wait for the old program", [&] { return times_waited(read_file(messages)) > 0; },
      [&] { return "the copy said: " + read_file(messages) + "; " + outcome_of(copy.pid()); });
   old_program->kill_now();

   EXPECT_EQ(copy.wait_exit(patience), 0);
   EXPECT_EQ(outcome_of(copy.pid()), "result 1");
   pid_t restarted = 0;
   ASSERT_TRUE(wait_until([&] {
      auto const found = restarts();
      restarted = found.empty() ? 0 : found.front();
      return restarted != 0 && find(events_of(restarted), "exit");
   })) << "the installed build was not started again";
   EXPECT_EQ(start_args(events_of(restarted)[0]),
             (std::vector<std::string>{installed, "d", temp_copy}));
}

TEST_F(update_handover_test, an_old_program_that_ends_before_the_last_attempt_hands_over_at_once)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so the "
                                     "copy cannot tell that the old program still runs");
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::create_directories(fs::path(installed).parent_path());
   place_build(installed, "old build");
   fs::copy_file(ZWL_UPDATE_PROBE, temp_copy);
   std::string const release = dir / "release";
   ::setenv("ZWL_PROBE_LINGER_UNTIL", release.c_str(), 1);
   auto const old_program = start({installed});
   wait_for("the old program to start",
            [&] { return find(events_of(old_program->pid()), "result") != nullptr; });

   std::string const messages = dir / "stderr.log";
   child_process::options to_file;
   to_file.stderr_file = messages;
   child_process copy({temp_copy, "u", installed}, current_environment(), to_file);
   // Refused four times; the old program ends during the last pause.
   wait_for_state(
      "four refused attempts", [&] { return times_waited(read_file(messages)) >= 4; },
      [&] { return "the copy said: " + read_file(messages) + "; " + outcome_of(copy.pid()); });
   old_program->kill_now();

   EXPECT_EQ(copy.wait_exit(patience), 0);
   EXPECT_EQ(times_waited(read_file(messages)), 4u) << read_file(messages);
   EXPECT_EQ(outcome_of(copy.pid()), "result 1");
   EXPECT_TRUE(read_file(installed) == read_file(ZWL_UPDATE_PROBE)) << "not the new build";
   // Started by that attempt: it runs until released.
   auto const running = programs_running(installed);
   EXPECT_EQ(running.size(), 1u) << "programs running the installed file";
   ASSERT_TRUE(wait_until([&] { return !restarts().empty(); }));
   EXPECT_EQ(start_args(events_of(restarts().front())[0]),
             (std::vector<std::string>{installed, "d", temp_copy}));
   write_file(release, "");
   EXPECT_TRUE(wait_until([&] { return programs_running(installed).empty(); }));
}

TEST_F(update_handover_test,
       a_lock_held_by_another_program_ends_in_update_failed_with_the_old_program_whole)
{
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::path const folder = fs::path(installed).parent_path();
   fs::create_directories(folder);
   place_build(installed, "old build");
   std::string const old_build = read_file(installed);
   fs::copy_file(ZWL_UPDATE_PROBE, temp_copy);
   // Anyone who can read the file can take a lock on it.
   child_process holder({"flock", "--shared", "--no-fork", installed, "sleep", "600"},
                        current_environment(), child_process::options{});
   wait_for("the other program to hold the lock", [&] {
      int const fd = ::open(installed.c_str(), O_RDONLY | O_CLOEXEC);
      bool const held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      ::close(fd);
      return held;
   });

   std::string const messages = dir / "stderr.log";
   child_process::options to_file;
   to_file.stderr_file = messages;
   child_process copy({temp_copy, "u", installed}, current_environment(), to_file);
   auto const status = copy.wait_exit(patience);
   ASSERT_TRUE(status) << "the copy still waits; it said: " << read_file(messages);
   EXPECT_EQ(*status, 0);
   EXPECT_EQ(outcome_of(copy.pid()), "result 2, alert");
   EXPECT_EQ(times_waited(read_file(messages)), 5u) << read_file(messages);
   EXPECT_TRUE(read_file(installed) == old_build) << "the installed file changed";
   EXPECT_EQ(names_in(folder), std::vector<std::string>{"zovik watt lane"});
   holder.kill_now();
   EXPECT_EQ(run_status({installed}), 0);
}

TEST_F(update_handover_test, where_the_file_system_refuses_locks_the_update_goes_ahead_without_one)
{
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::create_directories(fs::path(installed).parent_path());
   for (int error : {EBADF, ENOLCK, EOPNOTSUPP, EINVAL}) {
      SCOPED_TRACE(std::strerror(error));
      write_file(log, "");
      place_build(installed, "old build");
      place_build(temp_copy, "");
      auto const copy = std::make_unique<child_process>(
         std::vector<std::string>{temp_copy, "u", installed}, refusing("ZWL_REFUSE_FLOCK", error),
         child_process::options{});
      EXPECT_EQ(copy->wait_exit(patience), 0);
      EXPECT_EQ(outcome_of(copy->pid()), "result 1");
      EXPECT_TRUE(read_file(installed) == read_file(ZWL_UPDATE_PROBE)) << "not the new build";
      ASSERT_TRUE(wait_until([&] {
         auto const found = restarts();
         return !found.empty() && find(events_of(found.front()), "exit");
      })) << "the installed path was not started";
   }
}

TEST_F(update_handover_test,
       a_file_size_limit_below_the_new_build_is_refused_before_a_file_is_written)
{
   // The folder can be written: the new build would go beside the old one.
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::path const folder = fs::path(installed).parent_path();
   fs::create_directories(folder);
   place_build(installed, "");
   std::string const old_build = read_file(installed);
   place_build(temp_copy, std::string(1 << 20, 'x'));
   std::string const limit = std::to_string(old_build.size() + (64 << 10));

   auto const result = run({"prlimit", "--fsize=" + limit, temp_copy, "u", installed},
                           current_environment(), 120s, true);
   EXPECT_EQ(result.status, 0) << "the copy did not end normally: " << result.output;
   pid_t copy = 0;
   for (auto const& e : probe_events(log))
      if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "u")
         copy = e.pid;
   EXPECT_EQ(outcome_of(copy), "result 2, alert");
   EXPECT_TRUE(read_file(installed) == old_build) << "the installed file changed";
   EXPECT_EQ(names_in(folder), std::vector<std::string>{"zovik watt lane"}) << "left beside it";
   EXPECT_EQ(run_status({installed}), 0);
}
