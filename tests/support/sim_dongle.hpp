// The simulated dongle's control directory (see tools/sim_dongle): the test
// sets the device's state, its serial number and its input reports, and
// reads back what the program wrote and did.
#pragma once

#include "tests/support/files.hpp"

#include <string>
#include <vector>

namespace test_support {

class sim_dongle {
public:
   // A directory of its own; "absent" until the test plugs it in.
   sim_dongle() : dir_(own_.path()) { set_device("absent"); }
   explicit sim_dongle(fs::path dir) : dir_(std::move(dir))
   {
      fs::create_directories(dir_);
      set_device("absent");
   }
   sim_dongle(sim_dongle const&) = delete;
   sim_dongle& operator=(sim_dongle const&) = delete;

   std::string path() const { return dir_.string(); }

   // "absent", "present", "unopenable", ... (see tools/sim_dongle).
   void set_device(std::string const& word) { write_file(dir_ / "device", word + "\n"); }
   void set_serial(std::string const& serial) { write_file(dir_ / "serial", serial + "\n"); }
   void add_input(std::string const& line) { append_file(dir_ / "input", line + "\n"); }
   std::vector<std::string> written() const { return lines_of(read_file(dir_ / "written")); }
   std::vector<std::string> log() const { return lines_of(read_file(dir_ / "log")); }
   // The log lines that are exactly this event.
   std::size_t count(std::string const& event) const
   {
      std::size_t n = 0;
      for (auto const& l : log())
         n += l == event;
      return n;
   }
   // The log lines that start with this word.
   std::size_t count_starting(std::string const& word) const
   {
      std::size_t n = 0;
      for (auto const& l : log())
         n += l.starts_with(word);
      return n;
   }

private:
   temp_dir own_{"zwl-dongle"};
   fs::path dir_;
};

}  // namespace test_support
