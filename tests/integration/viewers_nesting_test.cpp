// JSON nested as deep as a message can carry, with the real program on a
// 4 MiB stack (its threads get stacks of that size too): each message that
// carries JSON is dropped as malformed, and the same session goes on to open
// the next table.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

// The program's soft stack limit in bytes, as /proc shows it.
std::string stack_limit_of(pid_t pid)
{
   std::istringstream limits(read_file("/proc/" + std::to_string(pid) + "/limits"));
   for (std::string line; std::getline(limits, line);)
      if (line.starts_with("Max stack size")) {
         std::istringstream fields(line.substr(std::string("Max stack size").size()));
         std::string soft;
         fields >> soft;
         return soft;
      }
   return "";
}

class DeepNesting : public viewers_fixture {};

TEST_F(DeepNesting, messages_of_64_kib_of_brackets_are_dropped_and_the_session_goes_on)
{
   launcher_ = {"/bin/bash", "-c", "ulimit -s 4096 && exec \"$0\""};
   auto const from = start_with_page();
   ASSERT_EQ(stack_limit_of(program_->pid()), "4194304");

   // The largest payload a message carries (65,535 bytes), all of it
   // opening arrays: as a table, a table's sections, a selection (after its
   // command byte), an alarm list and a form.
   std::string const brackets(65535, '[');
   std::string const table_head = R"({"t":"Deep","d":{"S":)";
   send(3, brackets);
   send(3, table_head + brackets.substr(table_head.size()));
   send(5, "\x07" + brackets.substr(1));
   send(6, brackets);
   send(8, brackets);
   sim_->sync();

   // The next table opens its window: the messages before it were read and
   // dropped on the same connection thread, in order.
   send(3, R"({"t":"After the deep ones","d":{"S":[{"n":"A","v":"1"}]}})");
   screen_->wait_window("After the deep ones");
   EXPECT_TRUE(program_->running());
   EXPECT_TRUE(screen_->windows_named("Deep").empty());
   EXPECT_TRUE(screen_->windows_named("Alarm-Viewer").empty());

   // Still the first session: no close, no new connection since it began.
   sim_->sync();
   auto const ended = sim_->select(
      [](server_event const& e) {
         return e.event == "closed" || e.event == "accepted" || e.event == "handshake";
      },
      from);
   EXPECT_TRUE(ended.empty()) << "the session ended or the program connected again";
   EXPECT_TRUE(requests(from).empty());
}

}  // namespace
