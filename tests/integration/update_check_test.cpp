// The update check against a real HTTPS update host on loopback: every row
// of its failure table, the question, the user agent and the time-outs.
// Only the dialogs are stand-ins; they record what the check asks and shows.
#include "update_support.hpp"

#include "core/client_id.hpp"
#include "core/os_utils.hpp"
#include "core/update_check.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace update_test;

namespace {

// The offer text for the date that failure_row uses by default. The table test builds its own text
// because one row offers another date.
std::string const question = "New version available: 2025-05-11\n\nWould you like to update now?";

// A loopback port that nobody listens on.
int closed_port()
{
   // The address keeps port 0, so bind lets the kernel pick a free port and getsockname reads back
   // which one. The socket never listens and is closed before the return, so a connection to that
   // port is refused.
   int s = ::socket(AF_INET, SOCK_STREAM, 0);
   sockaddr_in a{};
   a.sin_family = AF_INET;
   a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   socklen_t len = sizeof a;
   ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
   ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
   ::close(s);
   // The port is stored in network byte order, while the caller puts it into a URL as a decimal
   // number.
   return ntohs(a.sin_port);
}

class update_check_test : public update_host_fixture {};

// What the user gets to see: a is the error text, shown only when the check is not silent; b is
// the same text, shown in both modes; no_updates is the notice, shown only when not silent; none
// is no dialog after the question.
enum class report { none, a, b, no_updates };

struct failure_row {
   char const* what;
   std::string url_case;  // a case of the update host, or a full URL
   // 1 accepts and 0 cancels. Rows with asks false carry a 1 that is not used, since they expect
   // no question.
   int answer;            // to the question, when it comes
   bool asks;
   report expected;
   // Stays the last member so that rows can leave it out; only the "far_future" row sets it.
   char const* offered_date = "2025-05-11";  // in the question
};

}  // namespace

TEST_F(update_check_test, every_failure_gives_its_report_silent_or_not)
{
   std::string const refused =
      "https://127.0.0.1:" + std::to_string(closed_port()) + "/updates/linuxversion.txt";
   // The rows follow the course of a check: descriptions that cannot be used (a), versions that
   // are not newer (no_updates), offers that are declined (none), and failures after the user
   // accepted (b).
   std::vector<failure_row> const rows{
      {"connection refused", refused, 1, false, report::a},
      {"connection closed without reply", host.base() + "/drop", 1, false, report::a},
      {"not found: the body is no JSON", host.description_url("absent"), 1, false, report::a},
      {"not JSON", "not_json", 1, false, report::a},
      {"text after the object", "trailing", 1, false, report::a},
      {"empty body", "empty", 1, false, report::a},
      {"array root", "array_root", 1, false, report::a},
      {"version missing", "missing_version", 1, false, report::a},
      {"file missing", "missing_file", 1, false, report::a},
      {"hash missing", "missing_hash", 1, false, report::a},
      {"version a number", "version_number", 1, false, report::a},
      {"file a number", "file_number", 1, false, report::a},
      {"hash a number", "hash_number", 1, false, report::a},
      {"bad time stamp", "bad_stamp", 1, false, report::a},
      {"same version", "not_newer", 1, false, report::no_updates},
      {"older version", "older", 1, false, report::no_updates},
      {"user cancels", "good", 0, true, report::none},
      {"newer by thousands of years, cancelled", "far_future", 0, true, report::none, "9999-12-31"},
      {"executable not fetched", "file_drop", 1, true, report::b},
      {"digest differs", "digest_mismatch", 1, true, report::b},
      {"digest in upper case", "upper_digest", 1, true, report::b},
      {"new copy cannot start", "junk", 1, true, report::b},
   };

   for (auto const& row : rows) {
      // Each row runs in both modes, because silence changes what is shown but must not change the
      // outcome or the question.
      for (bool silent : {true, false}) {
         SCOPED_TRACE(std::string(row.what) + (silent ? ", silent" : ", not silent"));
         // rfind with position 0 can match only at the start, so this is a prefix test.
         use_description(row.url_case.rfind("https://", 0) == 0
                            ? row.url_case
                            : host.description_url(row.url_case));
         recording_ui ui;
         ui.answer = row.answer;

         int const outcome = check_for_update(ui.hooks(), silent);

         // For example, "not JSON" (a) gives no error when silent and one when not silent, while
         // "digest differs" (b) gives one both times, as the user has accepted and expects a
         // result.
         bool const shows_error =
            row.expected == report::b || (row.expected == report::a && !silent);
         bool const shows_none_newer = row.expected == report::no_updates && !silent;
         // Comparing whole vectors checks the number of dialogs as well as their text, so an error
         // shown twice fails too.
         EXPECT_EQ(ui.errors, shows_error ? std::vector<std::string>{updater_error_text}
                                          : std::vector<std::string>{});
         EXPECT_EQ(ui.alerts, shows_none_newer ? std::vector<std::string>{no_updates_text}
                                               : std::vector<std::string>{});
         // The expected question does not depend on silent: a newer version is offered in both
         // modes.
         EXPECT_EQ(ui.questions, row.asks
                                    ? std::vector<std::string>{"New version available: " +
                                                               std::string(row.offered_date) +
                                                               "\n\nWould you like to update now?"}
                                    : std::vector<std::string>{});
         EXPECT_EQ(ui.stops, 0) << "a failed check leaves the program running";
         // Having no newer version and declining the offer both count as nothing_to_do, not as
         // failures.
         EXPECT_EQ(outcome, row.expected == report::a || row.expected == report::b
                               ? update_outcome::failed
                               : update_outcome::nothing_to_do);
      }
   }
}

TEST_F(update_check_test, both_requests_carry_the_client_identification)
{
   // This case reaches both requests, description and executable, and then fails on the digest, so
   // no program is started.
   use_description(host.description_url("digest_mismatch"));
   recording_ui ui;
   check_for_update(ui.hooks(), true);

   auto const requests = host.requests();
   // An assertion, because the indexing below needs both entries.
   ASSERT_EQ(requests.size(), 2u);
   EXPECT_EQ(requests[0].first, "/digest_mismatch/linuxversion.txt");
   EXPECT_EQ(requests[1].first, "/file");
   std::string const agent = client_id_string();
   // The loop below compares with the value of the same function, so this pins the start of the
   // text independently.
   EXPECT_EQ(agent.rfind("Linux Linux ", 0), 0u);
   for (auto const& request : requests)
      EXPECT_EQ(request.second, agent) << request.first;
}

TEST_F(update_check_test, a_cancelled_question_downloads_nothing)
{
   // This offer could be downloaded, so a single request shows that the cancel stopped the check
   // after the description.
   use_description(host.description_url("good"));
   recording_ui ui;
   ui.answer = 0;
   check_for_update(ui.hooks(), false);
   EXPECT_EQ(host.requests().size(), 1u);
   // symlink_status does not follow links, so even a dangling link at this path would count as
   // present.
   EXPECT_FALSE(fs::exists(fs::symlink_status(update_file)));
}

TEST_F(update_check_test, a_verified_download_that_cannot_start_is_removed_before_the_error)
{
   // The "junk" case serves bytes that are not a program, with their right
   // digest: they are stored in TMPDIR and checked, then the start fails
   // (report B). Nothing starts or removes the file later: it goes at once.
   ::setenv("TMPDIR", (dir.path().string() + "/").c_str(), 1);
   use_description(host.description_url("junk"));
   recording_ui ui;
   auto hooks = ui.hooks();
   // The watch must exist before the check starts, or it would miss the short life of the file.
   directory_watch watch(dir.path());
   // Starts as true so that the test also fails when the error dialog never comes.
   bool present_at_error = true;
   // Replaces the recording hook, so it has to add the text to ui.errors itself for the comparison
   // below.
   hooks.error_dialog = [&](std::string const& text) {
      present_at_error = fs::exists(fs::symlink_status(update_file));
      ui.errors.push_back(text);
   };
   check_for_update(hooks, true);

   EXPECT_EQ(ui.errors, std::vector<std::string>{updater_error_text});
   EXPECT_FALSE(present_at_error) << "still in the temporary directory when the error showed";
   EXPECT_FALSE(fs::exists(fs::symlink_status(update_file)));
   // An absent file alone would also fit a download that was never stored; the ordered events
   // prove that it existed first.
   EXPECT_EQ(watch.events_for("Zovik-Wattlane"),
             (std::vector<std::string>{"made executable", "removed"}))
      << "stored whole and checked, then removed";
}

TEST_F(update_check_test, a_planted_link_at_the_update_file_is_never_written_through)
{
   std::string const victim = dir / "victim";
   std::ofstream(victim) << "precious";
   // A mode without execute bits, so that making the update file executable through the link would
   // show.
   ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
   fs::create_symlink(victim, update_file);
   use_description(host.description_url("junk"));

   // All four runs share one link and one target, so each run must leave both intact for the next.
   for (bool silent : {true, false}) {
      for (int answer : {1, 0}) {
         SCOPED_TRACE(std::string(silent ? "silent" : "not silent") + ", answer " +
                      std::to_string(answer));
         recording_ui ui;
         ui.answer = answer;
         check_for_update(ui.hooks(), silent);
         // The user said "OK" and waits for the update: the failure is
         // shown, silent or not. "Cancel" touches nothing.
         EXPECT_EQ(ui.errors, answer == 1 ? std::vector<std::string>{updater_error_text}
                                          : std::vector<std::string>{});
         EXPECT_EQ(ui.questions.size(), 1u);
         EXPECT_EQ(read_file(victim), "precious");
         // The link itself must remain too: it is neither replaced by a file nor removed.
         EXPECT_TRUE(fs::is_symlink(update_file));
         struct stat info;
         ASSERT_EQ(::stat(victim.c_str(), &info), 0);
         // The mask drops the file type bits, so a regular file's 0100600 compares as 0600.
         EXPECT_EQ(info.st_mode & 07777, 0600u) << "the link's target keeps its mode";
      }
   }
}

TEST_F(update_check_test, an_update_file_that_cannot_be_made_after_ok_is_shown_silent_or_not)
{
   // Each TMPDIR below takes no new file, for root too.
   std::string const plain_file = dir / "a file";
   std::ofstream(plain_file) << "not a directory";
   // Here TMPDIR itself is a usable directory; only the one name the update needs is taken, by a
   // directory.
   std::string const planted_directory = (dir.path() / "planted" / "Zovik-Wattlane").string();
   fs::create_directories(planted_directory);
   struct row {
      char const* what;
      std::string tmpdir;
   };
   std::vector<row> rows{
      {"TMPDIR does not exist", dir / "no such directory"},
      {"TMPDIR is a file", plain_file},
      {"TMPDIR is a read-only file system", "/proc"},
      {"a directory stands at the update file's name", dir / "planted"},
   };
   // Permission bits do not stop root, so this row would not refuse the file there; root gets the
   // foreign file instead.
   if (::geteuid() != 0) {
      std::string const read_only = dir / "read-only";
      fs::create_directory(read_only);
      fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
      rows.push_back({"TMPDIR without write permission", read_only});
   } else {
      // Only root can give a file away.
      std::string const foreign = dir / "foreign";
      fs::create_directory(foreign);
      std::string const planted_file = foreign + "/Zovik-Wattlane";
      std::ofstream(planted_file) << "planted";
      ASSERT_EQ(::chown(planted_file.c_str(), 65534, 65534), 0);
      rows.push_back({"another user's file stands at the update file's name", foreign});
   }

   use_description(host.description_url("junk"));
   for (auto const& r : rows) {
      for (bool silent : {true, false}) {
         SCOPED_TRACE(std::string(r.what) + (silent ? ", silent" : ", not silent"));
         ::setenv("TMPDIR", r.tmpdir.c_str(), 1);
         recording_ui ui;
         EXPECT_EQ(check_for_update(ui.hooks(), silent), update_outcome::failed);
         // The question shows that the failure came after the offer was accepted, which is why the
         // error appears in silent mode as well.
         EXPECT_EQ(ui.questions, std::vector<std::string>{question});
         EXPECT_EQ(ui.errors, std::vector<std::string>{updater_error_text});
         EXPECT_EQ(ui.stops, 0);
      }
   }
   EXPECT_TRUE(fs::is_directory(planted_directory)) << "what stands at the name is left alone";
   if (::geteuid() == 0) {
      EXPECT_EQ(read_file(dir / "foreign/Zovik-Wattlane"), "planted");
   }
}

TEST_F(update_check_test, a_host_that_says_nothing_cannot_hold_the_check)
{
   // Passed in place of the default limits that the other tests use, to keep the waiting short.
   transfer_limits const quick{2, 2};
   struct row {
      char const* what;
      std::string url;
      std::size_t errors_silent;
   };
   // Both checks are silent: a hanging description comes before the question and shows no error, a
   // hanging executable comes after the accepted offer and shows one.
   for (auto const& r : {row{"description", host.base() + "/hang", 0},
                         row{"executable", host.description_url("file_hang"), 1}}) {
      SCOPED_TRACE(r.what);
      use_description(r.url);
      recording_ui ui;
      auto const start = monotonic_ms();
      EXPECT_EQ(check_for_update(ui.hooks(), true, quick), update_outcome::failed);
      auto const took = monotonic_ms() - start;
      // The floor shows that the check really waited for the limit; a host that refused at once
      // would also give failed.
      EXPECT_GE(took, 1500);
      EXPECT_EQ(ui.errors.size(), r.errors_silent);
   }
}

TEST_F(update_check_test, the_thread_body_uses_the_hooks_of_its_view_type)
{
   struct fake_view {
      std::vector<std::string> alerts;
   };
   using view_ptr = std::shared_ptr<fake_view>;
   // update_hooks is a variable template, so this sets the hook for fake_view alone and leaves
   // other view types as they are.
   update_hooks<fake_view>.make_alert = [](view_ptr const& view, std::string const& text) {
      view->alerts.push_back(text);
   };
   use_description(host.description_url("not_newer"));
   auto view = std::make_shared<fake_view>();

   // Joining first makes it sound to read view->alerts here without a lock.
   std::thread(updatecheck, view, false).join();
   EXPECT_EQ(view->alerts, std::vector<std::string>{no_updates_text});
   std::thread(updatecheck, view, true).join();
   EXPECT_EQ(view->alerts.size(), 1u) << "silent: nothing more";

   // No question hook: the offer counts as declined, nothing is fetched.
   use_description(host.description_url("good"));
   EXPECT_EQ(updatecheck(view, false), update_outcome::nothing_to_do);
   // The latest request is still the description; a download would have put "/file" last.
   EXPECT_EQ(host.requests().back().first, "/good/linuxversion.txt");
   // The hooks outlive the test, so they are reset to empty.
   update_hooks<fake_view> = {};
}
