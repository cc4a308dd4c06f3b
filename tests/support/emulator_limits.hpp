// Limits of qemu's user mode emulator, which runs the 32-bit suite on a
// kernel without 32-bit x86 support. Each probe finds its limit at run time
// by trying the very thing a test relies on, so a test that cannot hold
// under the emulator is skipped there, with the reason, and still runs
// natively. Each answer is worked out once per process.
#pragma once

#include <string>

namespace test_support {

// A thread that handled a signal is still itself: pthread_self() is
// unchanged and it can join another thread. (qemu 7.2 loses the thread
// pointer of a thread whose blocking call a signal interrupted.)
bool threads_survive_signals();

// Opening a running program's executable file for writing is refused
// (ETXTBSY), found by trying it on a running copy of this very program.
// (Under qemu the kernel never runs the file itself, so nothing refuses.)
bool running_executable_refuses_writes();

// prctl(PR_SET_CHILD_SUBREAPER) is allowed. (qemu 7.2 refuses it.)
bool child_subreaper_allowed();

// /proc/<pid>/exe of another process of this program names the program, not
// an emulator.
bool proc_exe_names_the_program();

// What a test prints when it skips for one of the limits above.
std::string emulator_limit(char const* what);

}  // namespace test_support
