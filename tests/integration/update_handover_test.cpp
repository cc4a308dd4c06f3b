// The whole self-update hand-over with real processes: an installed copy
// finds a newer build on the HTTPS update host, asks, downloads and checks
// it, starts it as the temporary copy and ends; the temporary copy replaces
// the installed file (retrying while it is still busy), restarts it with
// "d", and the restarted program removes the temporary copy a second later.
#include "update_support.hpp"

#include "core/digest.hpp"
#include "core/update_check.hpp"

#include "tests/support/emulator_limits.hpp"

#include <thread>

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
};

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

TEST_F(update_handover_test, two_copies_handing_over_to_one_path_leave_one_program_running)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so a copy "
                                     "cannot tell that the restarted program runs");
   // Two running instances both accepted the update: their downloads are
   // one temporary copy, started twice at once.
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::create_directories(fs::path(installed).parent_path());
   std::string const served = read_file(ZWL_UPDATE_PROBE);
   place_build(installed, "old build");
   fs::copy_file(ZWL_UPDATE_PROBE, temp_copy);
   // The restarted program runs on while the other copy could still try.
   ::setenv("ZWL_PROBE_LINGER_MS", "1500", 1);

   auto const first = start({temp_copy, "u", installed});
   auto const second = start({temp_copy, "u", installed});
   EXPECT_EQ(first->wait_exit(patience), 0);
   EXPECT_EQ(second->wait_exit(patience), 0);
   ::unsetenv("ZWL_PROBE_LINGER_MS");

   // Every restart was started before its copy ended; it records its start
   // a moment later.
   std::vector<pid_t> restarted;
   auto const restarts = [&] {
      restarted.clear();
      for (auto const& e : probe_events(log))
         if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "d")
            restarted.push_back(e.pid);
      return !restarted.empty();
   };
   ASSERT_TRUE(wait_until(restarts)) << "no program was started at the installed path";
   // Quiet period: a second restart, started before the copies ended, would
   // have recorded its start by now.
   std::this_thread::sleep_for(500ms);
   (void)restarts();
   EXPECT_EQ(restarted.size(), 1u) << "programs started at the installed path";
   for (pid_t pid : restarted)
      ASSERT_TRUE(wait_until([&] { return find(events_of(pid), "exit") != nullptr; }))
         << "the restarted program " << pid << " did not end";

   for (auto const* copy : {first.get(), second.get()}) {
      auto const events = events_of(copy->pid());
      ASSERT_TRUE(find(events, "result"));
      EXPECT_EQ(find(events, "result")->detail, "1");
      EXPECT_FALSE(find(events, "alert")) << find(events, "alert")->detail;
   }
   EXPECT_EQ(read_file(installed), served);
   std::vector<std::string> left;
   for (auto const& entry : fs::directory_iterator(fs::path(installed).parent_path()))
      left.push_back(entry.path().filename().string());
   EXPECT_EQ(left, std::vector<std::string>{"zovik watt lane"});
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
