// A hand-over that is ended part-way: killed by a signal or stopped by a
// full file system. Whatever the moment, the installed path holds one whole
// build, old or new, that runs; nothing is left beside it; and a later
// update still succeeds.
#include "update_support.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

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

// Whether the process is stopped by a signal (state T in /proc).
bool is_stopped(pid_t pid)
{
   std::string const stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   auto const name_end = stat.rfind(')');
   return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

}  // namespace

TEST_F(update_interrupted_test, a_hand_over_killed_while_it_writes_beside_leaves_the_old_build)
{
   // The installed folder is writable: the copy writes the new build beside
   // the installed file and renames it over the path, which changes the path
   // at once. So the signal is made to land inside the hand-over: the copy is
   // stopped as soon as its file appears beside the installed one, and the
   // signal is sent only once it is seen stopped with the old build still at
   // the path. A copy that renamed before the stop took hold is let go and
   // the attempt is made again. The new build is large enough that writing
   // it and flushing it to disk gives the stop time to land.
   std::string const installed = dir / "installed dir/zovik watt lane";
   fs::path const installed_dir = fs::path(installed).parent_path();
   fs::create_directories(installed_dir);
   std::string const large_build = new_build + std::string(16 << 20, '\0');
   // Whether `now` shows a file beside the installed one that `before` did
   // not (one that a killed attempt left is there before the next begins).
   auto new_file_beside = [](directory_view const& now, directory_view const& before) {
      return std::any_of(now.names.begin(), now.names.end(), [&](std::string const& name) {
         return name.rfind(".zovik watt lane.update-", 0) == 0 &&
                std::find(before.names.begin(), before.names.end(), name) == before.names.end();
      });
   };

   for (int sig : {SIGTERM, SIGKILL, SIGTERM, SIGKILL, SIGTERM, SIGKILL}) {
      SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
      int const tries = 10;
      int landed_at = 0;
      for (int attempt = 1; attempt <= tries && landed_at == 0; ++attempt) {
         put_file(installed, old_build);
         put_file(temp_copy, large_build);
         auto const before = look_at(installed_dir, installed);

         auto const copy = start({temp_copy, "u", installed});
         // The copy's file beside the installed one (or the installed file
         // replaced already).
         bool changed = false;
         auto const end = std::chrono::steady_clock::now() + patience;
         while (!changed && copy->running() && std::chrono::steady_clock::now() < end) {
            auto const now = look_at(installed_dir, installed);
            changed = now.inode != before.inode || new_file_beside(now, before);
         }
         ASSERT_TRUE(changed) << "the copy never wrote beside the installed file";
         // Not reaped yet: the pid is still the copy's.
         ::kill(copy->pid(), SIGSTOP);
         bool ended = false;
         ASSERT_TRUE(wait_until([&] {
            return is_stopped(copy->pid()) || (ended = !copy->running());
         })) << "the copy was never seen stopped";
         auto const stopped = look_at(installed_dir, installed);
         if (ended || stopped.inode != before.inode || !new_file_beside(stopped, before)) {
            // The new build was in place before the stop: not this attempt.
            if (!ended)
               ::kill(copy->pid(), SIGCONT);
            ASSERT_TRUE(copy->wait_exit(patience)) << "the copy did not end";
            continue;
         }
         landed_at = attempt;
         ::kill(copy->pid(), sig);
         ::kill(copy->pid(), SIGCONT);
         ASSERT_TRUE(copy->wait_exit(patience)) << "the copy did not end";

         auto const after = look_at(installed_dir, installed);
         if (sig == SIGKILL) {
            // Killed before the rename: still the old build, the same file.
            EXPECT_EQ(after.inode, before.inode) << "the installed file was replaced";
            EXPECT_TRUE(read_file(installed) == old_build)
               << "the installed file is not the old build: " << after.size << " bytes";
         } else {
            // The copy sees the signal when its file is written: it gives up
            // the attempt, unless it had looked already and was stopped just
            // before the rename. Either way one whole build, and its own file
            // gone, with the one a killed attempt left.
            EXPECT_TRUE(read_file(installed) == old_build || read_file(installed) == large_build)
               << "the installed file is neither build: " << after.size << " bytes";
            EXPECT_EQ(after.names, std::vector<std::string>{"zovik watt lane"}) << "left beside it";
         }
         EXPECT_EQ(run_status({installed}), 0);
      }
      ASSERT_NE(landed_at, 0) << "in " << tries
                              << " attempts the new build was always in place before the stop";
      std::cout << "[ stopped  ] inside the hand-over at attempt " << landed_at << "\n";
   }

   // A later update succeeds and leaves nothing beside the installed file:
   // what a killed attempt left is removed.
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

// The in-place road: the temporary copy runs as a user who cannot write the
// installed program's folder, so only the installed file itself can take
// the new build. Run by root, which gives the copy a user and groups of its
// own; elsewhere these tests are skipped.
namespace {

constexpr uid_t copy_user = 47101;     // runs the temporary copy
constexpr gid_t copy_group = 47101;
constexpr gid_t shared_group = 47102;  // a supplementary group of the copy's user
constexpr uid_t other_user = 47103;    // owns another user's installed file

class update_in_place_test : public update_interrupted_test {
protected:
   std::string const folder = dir / "installed dir";
   std::string const installed = folder + "/zovik watt lane";
   // The new build is larger than the old one, so it cannot fit where the
   // old one did.
   std::string const bigger_build = new_build + std::string(1 << 20, '\0');

   void SetUp() override
   {
      update_interrupted_test::SetUp();
      if (::geteuid() != 0 || run_status(as_copy_user({"true"})) != 0)
         GTEST_SKIP() << "the copy cannot be run as another user here (setpriv as root)";
      // Its files are reached through the test's directory.
      ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
      write_file(log, "");
      ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
      fs::create_directory(folder);
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
      put_file(installed, old_build);
      ASSERT_EQ(::chown(installed.c_str(), copy_user, copy_group), 0);
      if (run_status(as_copy_user({"test", "-w", folder})) == 0)
         GTEST_SKIP() << "the copy's user can write a folder of root's mode 0755 here";
      // The copy's user can start the build from the test's folder: the
      // loader and libraries it needs are within that user's reach too.
      put_file(temp_copy, new_build);
      auto const started = run(as_copy_user({temp_copy}), current_environment(), 120s, true);
      ASSERT_EQ(started.status, 0) << "the copy's user cannot start the build: " << started.output;
      write_file(log, "");
   }

   // The command run as the copy's user, its supplementary group included,
   // with no capability left and no core file written.
   static std::vector<std::string> as_copy_user(std::vector<std::string> command)
   {
      std::vector<std::string> args{"prlimit",
                                    "--core=0",
                                    "setpriv",
                                    "--reuid=" + std::to_string(copy_user),
                                    "--regid=" + std::to_string(copy_group),
                                    "--groups=" + std::to_string(shared_group),
                                    "--"};
      args.insert(args.end(), command.begin(), command.end());
      return args;
   }

   // The events of the temporary copy in mode "u" named `name`.
   std::vector<std::string> copy_events(std::string const& name) const
   {
      pid_t copy_pid = 0;
      for (auto const& e : probe_events(log))
         if (e.name == "start" && start_args(e).size() == 3 && start_args(e)[1] == "u")
            copy_pid = e.pid;
      std::vector<std::string> out;
      for (auto const& e : probe_events(log))
         if (e.pid == copy_pid && e.name == name)
            out.push_back(e.detail);
      return out;
   }

   // The attempt was refused: the old program is there, whole, with its
   // owner, group and mode, and runs; the copy reported the failure.
   void expect_refused(struct stat const& before) const
   {
      EXPECT_TRUE(read_file(installed) == old_build)
         << "the installed file changed: " << fs::file_size(installed) << " bytes";
      struct stat after;
      ASSERT_EQ(::stat(installed.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(run_status({installed}), 0);
      EXPECT_EQ(copy_events("result"), std::vector<std::string>{"2"});
      ASSERT_EQ(copy_events("alert").size(), 1u);
      EXPECT_EQ(copy_events("alert")[0].rfind("Update failed!", 0), 0u);
      std::vector<std::string> left;
      for (auto const& entry : fs::directory_iterator(folder))
         left.push_back(entry.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{"zovik watt lane"}) << "left beside it";
   }
};

}  // namespace

TEST_F(update_in_place_test, a_file_it_cannot_take_whole_is_refused_before_a_byte_changes)
{
   struct refusal_case {
      char const* name;
      mode_t folder_mode;
      uid_t owner;
      gid_t group;
      mode_t file_mode;
      std::vector<std::string> limit;  // prlimit's options for the copy
   };
   std::string const size_limit = std::to_string(old_build.size() + (64 << 10));
   refusal_case const cases[] = {
      // Writable through the group, but neither its mode nor its owner can
      // be given: a new file beside it would have the copy's owner.
      {"another user's file, shared group, folder not writable", 0755, other_user, shared_group,
       0775, {}},
      {"another user's file, shared group, folder writable", 0777, other_user, shared_group, 0775,
       {}},
      // The copy's own file, but the new build is beyond the size limit.
      {"file-size limit below the new build", 0755, copy_user, copy_group, 0755,
       {"--fsize=" + size_limit}},
   };
   put_file(temp_copy, bigger_build);
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      write_file(log, "");
      put_file(installed, old_build);
      ASSERT_EQ(::chown(installed.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(::chmod(installed.c_str(), c.file_mode), 0);
      ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
      struct stat before;
      ASSERT_EQ(::stat(installed.c_str(), &before), 0);

      std::vector<std::string> command{"prlimit"};
      command.insert(command.end(), c.limit.begin(), c.limit.end());
      for (auto const& arg : as_copy_user({temp_copy, "u", installed}))
         command.push_back(arg);
      auto const result = run(command, current_environment(), 120s, true);
      EXPECT_EQ(result.status, 0) << result.output;
      expect_refused(before);
   }
}

TEST_F(update_in_place_test, a_file_system_without_room_for_the_new_build_is_refused_first)
{
   // A small file system of its own, mounted in a private mount namespace
   // that ends with the script, so nothing stays mounted on the machine.
   if (run_status({"unshare", "--mount", "true"}) != 0)
      GTEST_SKIP() << "no private mount namespace can be made here (unshare --mount)";
   put_file(temp_copy, bigger_build);
   // Room for the old build and a quarter of the growth.
   std::string const size = std::to_string(old_build.size() + (256 << 10));
   // The file system is mounted over the installed program's folder.
   auto const copy = as_copy_user({temp_copy, "u", installed});
   std::string quoted;
   for (auto const& arg : copy)
      quoted += " '" + arg + "'";
   std::string const script = R"sh(
      set -e
      mount -t tmpfs -o size=$3,mode=0755 zwl-full "$1"
      cp "$2" "$1/zovik watt lane"
      chown )sh" + std::to_string(copy_user) + ":" + std::to_string(copy_group) +
                              R"sh( "$1/zovik watt lane"
      status=0
      )sh" + quoted + R"sh( || status=$?
      echo "copy ended: $status"
      cmp -s "$2" "$1/zovik watt lane" && echo "installed intact"
      "$1/zovik watt lane" && echo "installed runs"
      echo "left: $(ls -A "$1" | tr '\n' ' ')"
   )sh";
   std::string const old_file = dir / "old";
   put_file(old_file, old_build);
   auto const result = run({"unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                            "sh", folder, old_file, size},
                           current_environment(), 120s, true);
   EXPECT_EQ(result.status, 0) << result.output;
   for (std::string line : {"copy ended: 0\n", "installed intact\n", "installed runs\n",
                            "left: zovik watt lane \n"})
      EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
   EXPECT_EQ(copy_events("result"), std::vector<std::string>{"2"});
   EXPECT_EQ(copy_events("alert").size(), 1u);
}

TEST_F(update_in_place_test, a_file_system_that_cannot_reserve_space_takes_no_copy_in_place)
{
   if (run_status({"unshare", "--mount", "true"}) != 0)
      GTEST_SKIP() << "no private mount namespace can be made here (unshare --mount)";
   // The old build has a hole after the program's bytes, so it takes fewer
   // blocks than its length says. The new build fits in the blocks the old
   // one takes, yet its bytes reach into the hole, which needs a new block.
   std::string const old_file = dir / "old";
   put_file(old_file, new_build);
   fs::resize_file(old_file, new_build.size() + (1 << 20));
   std::ofstream(old_file, std::ios::app | std::ios::binary) << "old build";
   put_file(temp_copy, new_build + std::string(4096, 'x'));
   // The copy sees a file system without fallocate, as ext2 is.
   std::string const refusals = dir / "refusals.so";
   fs::copy_file(ZWL_UPDATE_REFUSALS, refusals);
   ASSERT_EQ(::chmod(refusals.c_str(), 0644), 0);
   char const* asan = std::getenv("ASAN_OPTIONS");
   auto const copy = as_copy_user(
      {"env", "LD_PRELOAD=" + refusals, "ZWL_REFUSE_FALLOCATE=" + std::to_string(EOPNOTSUPP),
       "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0", temp_copy,
       "u", installed});
   std::string quoted;
   for (auto const& arg : copy)
      quoted += " '" + arg + "'";
   // A small file system of its own over the installed program's folder, in
   // a private mount namespace that ends with the script; full once the old
   // build is on it.
   std::string const script = R"sh(
      set -e
      mount -t tmpfs -o size=$3,mode=0755 zwl-full "$1"
      cp --sparse=always "$2" "$1/zovik watt lane"
      chown )sh" + std::to_string(copy_user) +
                              ":" + std::to_string(copy_group) +
                              R"sh( "$1/zovik watt lane"
      cat /dev/zero >"$1/filler" 2>/dev/null || true
      status=0
      )sh" + quoted + R"sh( || status=$?
      echo "copy ended: $status"
      cmp -s "$2" "$1/zovik watt lane" && echo "installed intact"
      "$1/zovik watt lane" && echo "installed runs"
      echo "left: $(ls -A "$1" | tr '\n' ' ')"
   )sh";
   auto const result = run({"unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                            "sh", folder, old_file, std::to_string(new_build.size() + (1 << 20))},
                           current_environment(), 120s, true);
   EXPECT_EQ(result.status, 0) << result.output;
   for (std::string line : {"copy ended: 0\n", "installed intact\n", "installed runs\n",
                            "left: filler zovik watt lane \n"})
      EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
   EXPECT_EQ(copy_events("result"), std::vector<std::string>{"2"});
   EXPECT_EQ(copy_events("alert").size(), 1u);
}

TEST_F(update_in_place_test, a_signal_during_the_copy_acts_only_once_the_new_build_is_whole)
{
   // Large enough that the copy is still under way when the signal comes.
   std::string const large_build = new_build + std::string(48 << 20, '\0');
   put_file(temp_copy, large_build);
   for (int sig : {SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGTERM}) {
      SCOPED_TRACE(strsignal(sig));
      write_file(log, "");
      put_file(installed, old_build);
      ASSERT_EQ(::chown(installed.c_str(), copy_user, copy_group), 0);
      struct stat before;
      ASSERT_EQ(::stat(installed.c_str(), &before), 0);

      auto const copy = start(as_copy_user({temp_copy, "u", installed}));
      // The first change to the installed file: its mode, length or bytes.
      bool changed = false;
      auto const end = std::chrono::steady_clock::now() + patience;
      while (!changed && copy->running() && std::chrono::steady_clock::now() < end) {
         struct stat now;
         changed = ::stat(installed.c_str(), &now) == 0 &&
                   (now.st_size != before.st_size || now.st_blocks != before.st_blocks ||
                    now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                    now.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
      }
      ASSERT_TRUE(changed) << "the copy never touched the installed file";
      ::kill(copy->pid(), sig);
      ASSERT_TRUE(copy->wait_exit(patience)) << "the copy did not end";

      EXPECT_TRUE(read_file(installed) == large_build)
         << "the installed file is not the new build: " << fs::file_size(installed) << " bytes";
      EXPECT_EQ(run_status({installed}), 0);
   }
}

TEST_F(update_interrupted_test, a_hangup_ignored_at_start_stays_ignored)
{
   put_file(temp_copy, new_build);
   std::string const release = dir / "release";
   ::setenv("ZWL_PROBE_LINGER_UNTIL", release.c_str(), 1);
   // Its output goes to a file of the test's folder: nohup that finds a
   // terminal there (a test run from one) would leave nohup.out behind in
   // the current folder instead.
   auto const program = std::make_unique<child_process>(
      std::vector<std::string>{"nohup", temp_copy}, current_environment(),
      child_process::options::to_file(dir / "nohup output"));
   ::unsetenv("ZWL_PROBE_LINGER_UNTIL");
   // Past the start-up modes, with its ending signals taken over.
   ASSERT_TRUE(wait_until([&] {
      for (auto const& e : probe_events(log))
         if (e.pid == program->pid() && e.name == "result")
            return true;
      return false;
   })) << "the program never got past its start: " << read_file(log);
   ::kill(program->pid(), SIGHUP);
   // A hangup that ended it would have done so by now.
   quiet_period(300ms);
   EXPECT_TRUE(program->running()) << "SIGHUP ended it";
   write_file(release, "");
   EXPECT_EQ(program->wait_exit(patience), 0);
}
