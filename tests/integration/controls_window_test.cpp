// The main window of the real program: its place, size, title and first
// page, and that closing it (or another client's destroying it) ends the
// program with status 0 whatever its threads are doing.
#include "controls_layout.hpp"

#include <csignal>

using namespace controls_test;

namespace {

class MainWindow : public app_fixture {
protected:
   // The update file's name in the program's temporary directory (the
   // test's own, set by use_update_host).
   fs::path update_file() const { return dir_ / "Zovik-Wattlane"; }

   // The program's silent check finds an offer whose file the host sends
   // half of and then holds: "OK" to the question, and the download is
   // under way, its part-written file in the temporary directory.
   void start_stalled_download()
   {
      use_update_host("file_stall/linuxversion.txt");
      start_program(9);
      accept_update();
      ASSERT_TRUE(eventually([&] {
         std::error_code ec;
         return fs::file_size(update_file(), ec) > 0 && !ec;
      })) << "the download did not start writing its file; host log:\n"
          << read_file(dir_ / "update.log") << "program log:\n"
          << read_file(dir_ / "program.log");
   }

   // Answers "OK" to the update question once it shows.
   void accept_update()
   {
      spot ok{};
      ASSERT_TRUE(shows([&](image const& img) {
         // The question's "OK" is the blue button on the right.
         for (int y = 300; y < 420; ++y) {
            auto p = img.at(445, y);
            if (p.b > p.r + 60) {
               ok = {445, y + 4};
               return true;
            }
         }
         return false;
      })) << "no update question";
      click(ok);
   }

   int enumerations() const { return int(dongle_->count_starting("enumerate")); }

   void close_and_expect_status_zero()
   {
      screen_->request_close(window_);
      auto status = program_->wait_exit(patience);
      ASSERT_TRUE(status.has_value()) << "the program did not end after its window closed";
      EXPECT_EQ(*status, 0);
   }
};

TEST_F(MainWindow, OpensAt20x20With660x500AndAsksForTheDongle)
{
   start_program(9);
   auto g = screen_->window_geometry(window_);
   EXPECT_EQ(g.x, 20);
   EXPECT_EQ(g.y, 20);
   EXPECT_EQ(g.width, 660);
   EXPECT_EQ(g.height, 500);
   EXPECT_EQ(screen_->windows_named(window_title).size(), 1u);

   EXPECT_TRUE(shows([](image const& img) {
      return shows_text(img, status_text_line, "Please connect your Dongle.");
   }));
   // Without a dongle the loop looks again every half second, and nothing
   // else happens.
   int before = enumerations();
   EXPECT_TRUE(eventually([&] { return enumerations() - before >= 2; }))
      << "the loop did not look for the dongle again";
   EXPECT_TRUE(recorder_->calls().empty());
   image img(shot("connect-dongle"));
   EXPECT_TRUE(shows_text(img, status_text_line, "Please connect your Dongle."));
}

TEST_F(MainWindow, ClosingEndsTheProgramWithStatusZeroWhileTheLoopWaits)
{
   start_program(9);
   ASSERT_TRUE(eventually([&] { return enumerations() > 0; }));
   close_and_expect_status_zero();
}

TEST_F(MainWindow, ClosingEndsTheProgramWithStatusZeroWhileAWorkerAwaitsAnAnswer)
{
   dongle_->set_device("unopenable");
   start_program(9);
   ASSERT_TRUE(shows([](image const& img) { return blue_at(img, question_ok); }));
   close_and_expect_status_zero();
}

TEST_F(MainWindow, ClosingEndsTheProgramWithStatusZeroDuringASession)
{
   start_session();
   sim_->message(0, "1f");
   ASSERT_TRUE(shows(page_shown));
   close_and_expect_status_zero();
}

TEST_F(MainWindow, ClosingEndsTheProgramWithStatusZeroWhileTheUpdateCheckWaitsForItsHost)
{
   use_update_host("hang");  // the host accepts and never answers
   start_program(9);
   ASSERT_TRUE(eventually(
      [&] { return read_file(dir_ / "update.log").find("/hang") != std::string::npos; }));
   close_and_expect_status_zero();
}

TEST_F(MainWindow, ClosingEndsTheProgramWithStatusZeroWhileTheConnectionErrorShows)
{
   dongle_->set_device("present");
   start_program(9);
   ASSERT_TRUE(shows([](image const& img) {
      return blue_at(img, dialog_ok) &&
             shows_text(img, dialog_text_line, "Error connecting to the server!");
   }));
   close_and_expect_status_zero();
}

// A download cut short leaves nothing behind: closing the window while the
// host holds the rest of the file removes the part-written file before the
// program ends with status 0.
TEST_F(MainWindow, ClosingDuringADownloadRemovesThePartWrittenFile)
{
   start_stalled_download();
   close_and_expect_status_zero();
   EXPECT_FALSE(fs::exists(fs::symlink_status(update_file())));
}

// Another client destroys the main window (xdotool's windowclose, as a
// user's script might): the program ends as closing it ends it, with status
// 0 and without the part-written file of its download.
TEST_F(MainWindow, DestroyingTheWindowFromAnotherClientEndsTheProgramAsClosingDoes)
{
   start_stalled_download();
   screen_->xdotool({"windowclose", window_});
   auto status = program_->wait_exit(patience);
   ASSERT_TRUE(status.has_value()) << "the program kept running without its window";
   EXPECT_EQ(*status, 0);
   EXPECT_FALSE(fs::exists(fs::symlink_status(update_file())));
}

// The program was started from its file, which was then replaced while it
// ran (a package upgrade, another instance's update), and the user accepts
// an update: the update replaces the file at the path the program was
// started from, which starts again from there, and no file named after the
// kernel's "<path> (deleted)" is made.
TEST_F(MainWindow, AnUpdateAfterTheFileWasReplacedGoesToThePathTheProgramStartedFrom)
{
   std::string const build = read_file(program_file_);
   fs::path const folder = dir_ / "installed";
   fs::create_directories(folder);
   fs::path const installed = folder / "zovik-watt-lane";
   auto place = [&](fs::path const& path, std::string const& tail) {
      write_file(path, build + tail);  // trailing bytes do not stop it from running
      fs::permissions(path, fs::perms::owner_all);
   };
   place(installed, "old build");
   place(dir_ / "served", "served build");
   use_update_host_serving(dir_ / "served", "good/linuxversion.txt");
   program_file_ = installed;
   start_program(9);

   place(folder / ".upgrade", "upgraded build");
   fs::rename(folder / ".upgrade", installed);
   accept_update();
   auto status = program_->wait_exit(patience);
   ASSERT_TRUE(status.has_value()) << "the program did not hand over; its log:\n"
                                   << read_file(dir_ / "program.log");
   EXPECT_EQ(*status, 0);

   // The copy installs the served build at the started path (a second
   // after the program ended), and nothing under a "(deleted)" name.
   auto tail_of_installed = [&] {
      std::string const text = read_file(installed);
      return text.starts_with(build) ? text.substr(build.size()) : "another file";
   };
   EXPECT_TRUE(eventually([&] { return tail_of_installed() == "served build"; }))
      << "the started path holds: " << tail_of_installed() << "; log:\n"
      << read_file(dir_ / "program.log");
   std::vector<std::string> marked;
   for (auto const& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().ends_with(" (deleted)"))
         marked.push_back(entry.path().filename().string());
   EXPECT_EQ(marked, std::vector<std::string>{});

   // The installed program starts again in a window of its own; closed, it
   // ends (it is not this test's child: its window going is its end).
   std::string restarted;
   ASSERT_TRUE(eventually([&] {
      auto const ids = screen_->windows_named(window_title);
      if (!ids.empty())
         restarted = ids.front();
      return !restarted.empty();
   })) << "the updated program did not start; log:\n"
       << read_file(dir_ / "program.log");
   screen_->request_close(restarted);
   EXPECT_TRUE(eventually([&] { return screen_->windows_named(window_title).empty(); }))
      << "the updated program did not end when its window closed";
}

// The same for each signal that ends a program: the file is removed, and
// the program still ends as that signal ends it.
TEST_F(MainWindow, AnEndingSignalDuringADownloadRemovesThePartWrittenFile)
{
   for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(sig);
      start_stalled_download();
      ASSERT_EQ(::kill(program_->pid(), sig), 0);
      auto status = program_->wait_exit(patience);
      ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
      EXPECT_EQ(*status, 128 + sig) << "ended as the signal ends it";
      EXPECT_FALSE(fs::exists(fs::symlink_status(update_file())));
      program_.reset();
      update_.reset();
   }
}

}  // namespace
