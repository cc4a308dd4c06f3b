// The update file in a shared temporary directory: created fresh and
// owner-only, executable only when complete, never written through a link
// or into a file somebody else owns.
#include "core/update_file.hpp"

#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using temp_directory = test_support::temp_dir;
using test_support::read_file;

// The whole file at once, as a download in one piece.
bool write_update_file(std::string const& path, std::string const& bytes)
{
   update_file_writer file(path);
   return file.open() && file.write(bytes.data(), bytes.size()) && file.finish();
}

struct stat lstat_of(std::string const& path)
{
   struct stat info {};
   EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
   return info;
}

class update_file_test : public ::testing::Test {
protected:
   temp_directory dir;
   std::string const target = dir / "Zovik-Wattlane";
   std::string const victim = dir / "victim";
   std::string const bytes = std::string("\x7f"
                                         "ELF\0binary",
                                         10) +
                             std::string(100000, 'x');

   void SetUp() override
   {
      std::ofstream(victim) << "precious";
      ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
   }

   void expect_victim_untouched()
   {
      EXPECT_EQ(read_file(victim), "precious");
      struct stat info {};
      ASSERT_EQ(::stat(victim.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
   }
};

TEST_F(update_file_test, a_new_file_holds_every_byte_with_mode_0744_whatever_the_umask)
{
   mode_t old = ::umask(0077);
   EXPECT_TRUE(write_update_file(target, bytes));
   ::umask(old);
   auto const info = lstat_of(target);
   EXPECT_TRUE(S_ISREG(info.st_mode));
   EXPECT_EQ(info.st_mode & 07777, 0744u);
   EXPECT_EQ(info.st_uid, ::geteuid());
   EXPECT_EQ(read_file(target), bytes);
}

TEST_F(update_file_test, an_own_earlier_copy_past_4_gib_is_replaced_too)
{
   // A sparse file: its size costs no disk. A 32-bit off_t cannot hold the
   // size, and the name must not stay blocked by what an earlier run left.
   {
      std::ofstream(target) << "earlier copy";
   }
   // truncate64 sets the size whatever the build makes of off_t.
   ASSERT_EQ(::truncate64(target.c_str(), (off64_t{1} << 32) + 1), 0);
   // Not read back when refused: that would read the whole 4 GiB.
   ASSERT_TRUE(write_update_file(target, bytes));
   EXPECT_EQ(read_file(target), bytes);
}

TEST_F(update_file_test, an_own_earlier_copy_is_replaced_by_a_fresh_file)
{
   // A second name for the earlier copy must keep its old bytes: the new
   // file is a new one, not the old one truncated and rewritten.
   std::ofstream(target) << "earlier copy";
   std::string const other_name = dir / "other name";
   ASSERT_EQ(::link(target.c_str(), other_name.c_str()), 0);
   auto const before = lstat_of(target);

   EXPECT_TRUE(write_update_file(target, bytes));
   EXPECT_EQ(read_file(target), bytes);
   EXPECT_EQ(read_file(other_name), "earlier copy");
   EXPECT_NE(lstat_of(target).st_ino, before.st_ino);
}

TEST_F(update_file_test, a_link_or_a_foreign_file_at_the_name_is_refused)
{
   struct plant {
      char const* what;
      void (*make)(std::string const& target, std::string const& victim);
   };
   plant const plants[] = {
      {"link to a file", [](auto& t, auto& v) { fs::create_symlink(v, t); }},
      {"dangling link", [](auto& t, auto& v) { fs::create_symlink(v + ".new", t); }},
      {"link to a directory",
       [](auto& t, auto& v) { fs::create_symlink(fs::path(v).parent_path(), t); }},
      {"directory", [](auto& t, auto&) { fs::create_directory(t); }},
      {"named pipe", [](auto& t, auto&) { ASSERT_EQ(::mkfifo(t.c_str(), 0666), 0); }},
   };
   for (auto const& p : plants) {
      SCOPED_TRACE(p.what);
      p.make(target, victim);
      auto const before = lstat_of(target);
      EXPECT_FALSE(write_update_file(target, bytes));
      auto const after = lstat_of(target);
      EXPECT_EQ(after.st_ino, before.st_ino) << "the planted entry is left alone";
      EXPECT_EQ(after.st_mode, before.st_mode);
      expect_victim_untouched();
      EXPECT_FALSE(fs::exists(victim + ".new"));
      fs::remove_all(target);
   }
}

TEST_F(update_file_test, a_file_of_another_user_is_refused)
{
   if (::geteuid() != 0)
      GTEST_SKIP() << "needs root to give a file away";
   std::ofstream(target) << "planted";
   ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
   EXPECT_FALSE(write_update_file(target, bytes));
   EXPECT_EQ(read_file(target), "planted");
   EXPECT_EQ(lstat_of(target).st_uid, 65534u);
}

TEST_F(update_file_test, a_file_being_written_is_owner_only_and_executable_once_finished)
{
   update_file_writer file(target);
   ASSERT_TRUE(file.open());
   ASSERT_TRUE(file.write(bytes.data(), 10));
   auto const during = lstat_of(target);
   EXPECT_TRUE(S_ISREG(during.st_mode));
   EXPECT_EQ(during.st_mode & 07777, 0600u) << "not startable while it arrives";
   ASSERT_TRUE(file.write(bytes.data() + 10, bytes.size() - 10));
   ASSERT_TRUE(file.finish());
   EXPECT_EQ(lstat_of(target).st_mode & 07777, 0744u);
   EXPECT_EQ(read_file(target), bytes);
   EXPECT_FALSE(file.write("x", 1)) << "closed once finished";
}

TEST_F(update_file_test, a_file_that_is_not_finished_is_removed)
{
   struct ending {
      char const* what;
      void (*end)(std::unique_ptr<update_file_writer>& file);
   };
   ending const endings[] = {
      {"discarded", [](auto& file) { file->discard(); }},
      {"dropped", [](auto& file) { file.reset(); }},
   };
   for (auto const& e : endings) {
      SCOPED_TRACE(e.what);
      auto file = std::make_unique<update_file_writer>(target);
      ASSERT_TRUE(file->open());
      ASSERT_TRUE(file->write(bytes.data(), bytes.size()));
      e.end(file);
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
   }
}

TEST_F(update_file_test, of_two_writers_at_once_each_removes_only_its_own_file)
{
   // Two checks downloading together: the later one's file replaces the
   // earlier one's at the name, and the earlier one's failure leaves it.
   update_file_writer earlier(target);
   ASSERT_TRUE(earlier.open());
   ASSERT_TRUE(earlier.write("earlier", 7));
   update_file_writer later(target);
   ASSERT_TRUE(later.open());
   ASSERT_TRUE(later.write(bytes.data(), bytes.size()));
   earlier.discard();
   ASSERT_TRUE(fs::exists(target));
   ASSERT_TRUE(later.finish());
   EXPECT_EQ(read_file(target), bytes);
   EXPECT_EQ(lstat_of(target).st_mode & 07777, 0744u);
}

// The program's end removes the file being written and nothing else: not a
// finished copy being handed over, not another file; and no file is made
// or finished afterwards. The end is for good, so each case runs in a child
// process of its own.
TEST_F(update_file_test, the_end_of_the_program_removes_only_the_file_being_written)
{
   std::string const finished = dir / "finished/Zovik-Wattlane";
   fs::create_directories(fs::path(finished).parent_path());
   EXPECT_EXIT(
      {
         bool ok = write_update_file(finished, bytes);
         update_file_writer writing(target);
         ok = ok && writing.open() && writing.write(bytes.data(), 4096);
         update_file_writer gone(dir / "gone");
         ok = ok && gone.open();
         gone.discard();
         end_downloads();
         ok = ok && !fs::exists(fs::symlink_status(target)) && read_file(finished) == bytes &&
              read_file(victim) == "precious";
         // Whatever the writer does after the end, nothing is left.
         ok = ok && !writing.finish() && !fs::exists(fs::symlink_status(target));
         update_file_writer later(dir / "later");
         ok = ok && !later.open() && !fs::exists(fs::symlink_status(dir / "later"));
         std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(update_file_test, a_download_finished_after_the_end_is_removed_not_kept)
{
   EXPECT_EXIT(
      {
         update_file_writer writing(target);
         bool ok = writing.open() && writing.write(bytes.data(), bytes.size());
         end_downloads();
         ok = ok && writing.write(bytes.data(), 10);  // a thread still writing
         ok = ok && !writing.finish() && !fs::exists(fs::symlink_status(target));
         std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(update_file_test, a_missing_directory_fails)
{
   EXPECT_FALSE(write_update_file(dir / "missing/Zovik-Wattlane", bytes));
}

}  // namespace
