// Which files a hand-over reads and writes when names change under it: a
// program whose file was replaced while it ran still updates the path it was
// started from, and the temporary copy installs its own bytes whatever is
// put under its name meanwhile.
#include "update_support.hpp"

#include "tests/support/emulator_limits.hpp"

#include <optional>

#include <sys/stat.h>

using namespace update_test;

namespace {

class update_paths_test : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-update"};
   std::string const log = dir / "events.log";
   std::string const temp_copy = dir / "Zovik-Wattlane";
   std::string const installed = dir / "installed dir/zovik-watt-lane";
   std::string const messages = dir / "stderr.log";

   void SetUp() override
   {
      ::setenv("TMPDIR", dir.path().c_str(), 1);
      ::setenv("ZWL_PROBE_LOG", log.c_str(), 1);
      for (char const* name : {"ZWL_PROBE_CHECK", "ZWL_PROBE_CHECK_WHEN", "ZWL_PROBE_LINGER_MS",
                               "ZWL_PROBE_LINGER_UNTIL"})
         ::unsetenv(name);
      fs::create_directories(fs::path(installed).parent_path());
   }

   void TearDown() override
   {
      ::setenv("TMPDIR", dir.path().parent_path().c_str(), 1);
      for (char const* name : {"ZWL_PROBE_CHECK", "ZWL_PROBE_CHECK_WHEN", "ZWL_PROBE_LINGER_MS",
                               "ZWL_PROBE_LINGER_UNTIL"})
         ::unsetenv(name);
   }

   // Which of the test's builds the file holds: the probe's own bytes ("the
   // probe") or those with one of the tails above.
   static std::string build_in(std::string const& path)
   {
      std::string const probe = read_file(ZWL_UPDATE_PROBE);
      std::string const bytes = read_file(path);
      if (bytes.size() < probe.size() || bytes.compare(0, probe.size(), probe) != 0)
         return "another file of " + std::to_string(bytes.size()) + " bytes";
      return bytes.size() == probe.size() ? "the probe" : bytes.substr(probe.size());
   }

   std::unique_ptr<child_process> start_logged(std::vector<std::string> args)
   {
      child_process::options to_file;
      to_file.stderr_file = messages;  // the copies it starts write there too
      return std::make_unique<child_process>(std::move(args), current_environment(), to_file);
   }

   // The first process started with `mode` as its first argument, once it
   // logged `event`; its start event.
   std::optional<probe_event> started_with(std::string const& mode, std::string const& event)
   {
      std::optional<probe_event> found;
      bool const seen = wait_until([&] {
         auto const events = probe_events(log);
         for (auto const& e : events) {
            if (e.name != "start" || start_args(e).size() != 3 || start_args(e)[1] != mode)
               continue;
            for (auto const& later : events)
               if (later.pid == e.pid && later.name == event) {
                  found = e;
                  return true;
               }
         }
         return false;
      });
      if (!seen)
         ADD_FAILURE() << "no process in mode \"" << mode << "\" logged \"" << event
                       << "\"; the log:\n"
                       << read_file(log) << "stderr:\n"
                       << read_file(messages);
      return found;
   }

   std::string result_of(pid_t pid) const
   {
      for (auto const& e : probe_events(log))
         if (e.pid == pid && e.name == "result")
            return e.detail;
      return "(none)";
   }

   // Names in the directory that end as the kernel marks a removed file.
   static std::vector<std::string> marked_removed(fs::path const& in)
   {
      std::vector<std::string> out;
      for (auto const& entry : fs::directory_iterator(in)) {
         std::string const name = entry.path().filename().string();
         if (name.ends_with(" (deleted)"))
            out.push_back(name);
      }
      return out;
   }
};

}  // namespace

// The program was started, then its file was replaced (as a package upgrade
// or another instance's update does), then the user accepted an update: the
// update goes to the path the program was started from, not to a new file
// named after the kernel's "<path> (deleted)".
TEST_F(update_paths_test, a_program_whose_file_was_replaced_updates_the_path_it_started_from)
{
   place_build(installed, "old build");
   update_host host(test_credentials(), ZWL_UPDATE_PROBE, dir / "host.log");
   ::setenv("CURL_CA_BUNDLE", host.certificate().c_str(), 1);
   ::setenv("ZWL_UPDATE_URL", host.description_url("good").c_str(), 1);
   ::setenv("ZWL_PROBE_CHECK", "silent", 1);
   ::setenv("ZWL_PROBE_ANSWER", "1", 1);
   std::string const go = dir / "check now";
   ::setenv("ZWL_PROBE_CHECK_WHEN", go.c_str(), 1);

   auto const old_program = start_logged({installed});
   ASSERT_TRUE(wait_until([&] { return result_of(old_program->pid()) != "(none)"; }))
      << "the old program did not start; stderr:\n"
      << read_file(messages);
   // Replaced by a rename while it runs: its link now reads "... (deleted)".
   std::string const upgrade = dir / "installed dir/.upgrade";
   place_build(upgrade, "upgraded build");
   ASSERT_EQ(::rename(upgrade.c_str(), installed.c_str()), 0);
   write_file(go, "");
   EXPECT_EQ(old_program->wait_exit(patience), 0);

   auto const copy = started_with("u", "result");
   ASSERT_TRUE(copy);
   EXPECT_EQ(start_args(*copy), (std::vector<std::string>{temp_copy, "u", installed}));
   EXPECT_EQ(result_of(copy->pid), "1");
   auto const restarted = started_with("d", "exit");
   ASSERT_TRUE(restarted);
   EXPECT_EQ(start_args(*restarted), (std::vector<std::string>{installed, "d", temp_copy}));

   EXPECT_EQ(build_in(installed), "the probe") << "the started path holds the served build";
   EXPECT_EQ(marked_removed(fs::path(installed).parent_path()), std::vector<std::string>{});
}

// The temporary copy's own file is removed while it waits for the old
// program to end, and another file is put where the kernel's name for the
// removed file points: the copy installs its own bytes, and the other file
// stays as it was.
TEST_F(update_paths_test, the_temporary_copy_installs_its_own_bytes_not_a_file_under_its_old_name)
{
   if (!running_executable_refuses_writes())
      GTEST_SKIP() << emulator_limit("a running executable can be opened for writing, so the "
                                     "temporary copy cannot be made to wait");
   place_build(installed, "old build");
   place_build(temp_copy, "");
   std::string const release = dir / "release";
   ::setenv("ZWL_PROBE_LINGER_UNTIL", release.c_str(), 1);
   auto const old_program = start_logged({installed});
   ASSERT_TRUE(wait_until([&] { return result_of(old_program->pid()) != "(none)"; }))
      << "the old program did not start; stderr:\n"
      << read_file(messages);

   auto const copy_program = start_logged({temp_copy, "u", installed});
   std::string const waiting =
      "Waiting for the running program to end before installing the update.\n";
   ASSERT_TRUE(wait_until([&] { return read_file(messages).find(waiting) != std::string::npos; }))
      << "the temporary copy did not wait for the old program; it said: " << read_file(messages);
   ASSERT_EQ(::unlink(temp_copy.c_str()), 0);
   std::string const planted = temp_copy + " (deleted)";
   place_build(planted, "planted build");
   write_file(release, "");
   EXPECT_EQ(old_program->wait_exit(patience), 0);
   EXPECT_EQ(copy_program->wait_exit(patience), 0);
   EXPECT_EQ(result_of(copy_program->pid()), "1");

   EXPECT_EQ(build_in(installed), "the probe") << "the installed build is the copy's own";
   EXPECT_EQ(build_in(planted), "planted build");
   auto const restarted = started_with("d", "exit");
   ASSERT_TRUE(restarted);
   EXPECT_EQ(start_args(*restarted), (std::vector<std::string>{installed, "d", temp_copy}));
}
