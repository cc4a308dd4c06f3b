// A hand-over that is ended part-way: killed by a signal or stopped by a
// full file system. Whatever the moment, the installed path holds one whole
// build, old or new, that runs; nothing is left beside it; and a later
// update still succeeds.
#include "update_support.hpp"

#include <algorithm>
#include <csignal>

#include <sys/stat.h>

using namespace update_test;

namespace {

class update_interrupted_test : public ::testing::Test {
protected:
   test_support::temp_dir dir{"zwl-update"};
   std::string const log = dir / "events.log";
   std::string const temp_copy = dir / "Zovik-Wattlane";
   // The old build differs from the new one by trailing bytes, which do not
   // stop it from running.
   std::string const new_build = read_file(ZWL_UPDATE_PROBE);
   std::string const old_build = new_build + "old build";

   void SetUp() override
   {
      ::setenv("ZWL_PROBE_LOG", log.c_str(), 1);
      ::unsetenv("ZWL_PROBE_CHECK");
      ::unsetenv("ZWL_PROBE_LINGER_MS");
      ::unsetenv("ZWL_PROBE_LINGER_UNTIL");
   }

   static void put_file(std::string const& path, std::string const& bytes)
   {
      (void)::unlink(path.c_str());
      write_file(path, bytes);
      ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
   }

   // Whether the installed path holds one whole build and runs.
   static void expect_whole_and_running(std::string const& installed, std::string const& old_build,
                                        std::string const& new_build)
   {
      std::string const now = read_file(installed);
      ASSERT_TRUE(now == old_build || now == new_build)
         << "the installed file is neither build: " << now.size() << " bytes";
      EXPECT_EQ(run_status({installed}), 0);
   }
};

struct directory_view {
   std::vector<std::string> names;
   ino_t inode = 0;
   off_t size = -1;
   bool operator==(directory_view const&) const = default;
};

// The names in a directory and the inode and size of one file in it.
directory_view look_at(fs::path const& dir, std::string const& file)
{
   directory_view view;
   std::error_code ec;
   for (auto const& entry : fs::directory_iterator(dir, ec))
      view.names.push_back(entry.path().filename().string());
   std::sort(view.names.begin(), view.names.end());
   struct stat info;
   if (::stat(file.c_str(), &info) == 0) {
      view.inode = info.st_ino;
      view.size = info.st_size;
   }
   return view;
}

}  // namespace

TEST_F(update_interrupted_test, a_hand_over_killed_as_the_installed_file_changes_leaves_one_whole_build)
{
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::path const installed_dir = fs::path(installed).parent_path();
   fs::create_directories(installed_dir);

   for (int sig : {SIGTERM, SIGKILL, SIGTERM, SIGKILL, SIGTERM, SIGKILL}) {
      SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
      put_file(installed, old_build);
      put_file(temp_copy, new_build);
      auto const before = look_at(installed_dir, installed);

      auto const copy = start({temp_copy, "u", installed});
      // The first change to the installed directory: a file made beside the
      // installed one, or the installed file itself cut or replaced.
      bool changed = false;
      auto const end = std::chrono::steady_clock::now() + patience;
      while (!changed && copy->running() && std::chrono::steady_clock::now() < end)
         changed = !(look_at(installed_dir, installed) == before);
      ASSERT_TRUE(changed) << "the copy never touched the installed file";
      ::kill(copy->pid(), sig);
      ASSERT_TRUE(copy->wait_exit(patience)) << "the copy did not end";

      expect_whole_and_running(installed, old_build, new_build);
   }

   // A later update succeeds and leaves nothing beside the installed file.
   put_file(installed, old_build);
   put_file(temp_copy, new_build);
   EXPECT_EQ(run_status({temp_copy, "u", installed}), 0);
   EXPECT_EQ(read_file(installed), new_build);
   struct stat info;
   ASSERT_EQ(::stat(installed.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 07777, 0744u);
   EXPECT_EQ(look_at(installed_dir, installed).names, std::vector<std::string>{"zovik watt lane"});
}

TEST_F(update_interrupted_test, a_full_file_system_leaves_the_installed_program_whole)
{
   // A small file system of its own, mounted in a private mount namespace
   // that ends with the script, so nothing stays mounted on the machine.
   if (run_status({"unshare", "--user", "--map-root-user", "--mount", "true"}) != 0)
      GTEST_SKIP() << "no private mount namespace can be made here (unshare --user --mount)";

   // The new build is a mebibyte larger; the file system holds the old one
   // with a quarter of that to spare: the new one fits neither beside the
   // old one nor over it.
   std::string const bigger = new_build + std::string(1 << 20, '\0');
   put_file(temp_copy, bigger);
   std::string const old_file = dir / "old";
   put_file(old_file, old_build);
   fs::create_directory(dir / "mnt");
   std::string const size = std::to_string(old_build.size() + (256 << 10));
   std::string const script = R"sh(
      set -e
      mount -t tmpfs -o size=$4 zwl-full "$1"
      cp "$2" "$1/installed"
      status=0
      "$3" u "$1/installed" || status=$?
      echo "copy ended: $status"
      cmp -s "$2" "$1/installed" && echo "installed intact"
      "$1/installed" && echo "installed runs"
      echo "left: $(ls -A "$1" | tr '\n' ' ')"
   )sh";
   auto const result = run({"unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script,
                            "sh", dir / "mnt", old_file, temp_copy, size},
                           current_environment(), 120s, true);
   EXPECT_EQ(result.status, 0) << result.output;
   EXPECT_NE(result.output.find("copy ended: 0\n"), std::string::npos) << result.output;
   EXPECT_NE(result.output.find("installed intact\n"), std::string::npos) << result.output;
   EXPECT_NE(result.output.find("installed runs\n"), std::string::npos) << result.output;
   EXPECT_NE(result.output.find("left: installed \n"), std::string::npos) << result.output;

   // Reported as a copy that failed: the alert, after five attempts.
   pid_t copy_pid = 0;
   for (auto const& e : probe_events(log))
      if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "u")
         copy_pid = e.pid;
   ASSERT_NE(copy_pid, 0);
   std::vector<std::string> outcome;
   for (auto const& e : probe_events(log))
      if (e.pid == copy_pid && (e.name == "result" || e.name == "alert"))
         outcome.push_back(e.name + " " + e.detail);
   ASSERT_EQ(outcome.size(), 2u);
   EXPECT_EQ(outcome[0], "result 2");
   EXPECT_EQ(outcome[1].rfind("alert Update failed!", 0), 0u) << outcome[1];
}
