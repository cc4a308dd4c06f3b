// The downloaded update's file in the shared temporary directory.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// Writes the update file at `path` as its bytes arrive, so that no other
// local user can plant or swap it: a symbolic link, a non-regular file or a
// file owned by someone else at that name is refused, never followed or
// reused; an own earlier copy is removed and the file is created fresh
// (exclusive create, no link following) with owner-only permissions; it
// gets its execute bits (0744) only in `finish`, once every byte is written
// and checked. A file that is not finished is removed (by `discard` or the
// destructor). Any thread; one writer per download.
//
// Every file being written is known to the process, so that the program's
// end (end_downloads) can remove it: a download cut short by closing the
// window or by a signal leaves nothing in the temporary directory.
class update_file_writer final {
public:
   explicit update_file_writer(std::string path);
   ~update_file_writer();
   update_file_writer(update_file_writer const&) = delete;
   update_file_writer& operator=(update_file_writer const&) = delete;

   // Clears the name and creates the file; false when refused or when it
   // cannot be created.
   bool open();
   // Appends bytes; false when they cannot all be written.
   bool write(char const* data, std::size_t size);
   // Makes the complete file executable and closes it; false (the file
   // then removed) when that fails.
   bool finish();
   // Closes and removes a file that must never be started.
   void discard();
   // Removes the finished file, which could not be started after all.
   void withdraw() const;

private:
   // Unlinks the name only while it still holds this writer's file.
   void remove_own_file() const;

   std::string path_;
   int fd_ = -1;
   dev_t device_ = 0;
   ino_t inode_ = 0;
};

// The program is ending: removes every update file still being written
// (not finished, or not yet removed by its writer) and refuses every later
// open and finish, so none is created or completed afterwards. A finished
// file (checked, made executable, being handed over) is not touched. Any
// thread; called once the application loop has stopped and on a signal that
// ends the program, before the process exits.
void end_downloads();
