// What the machine running the tests can show. Under an emulator (qemu's
// user mode, for the 32-bit suite on a kernel without 32-bit support) some
// kernel behaviour that a test relies on does not happen; such a test asks
// here first and skips, saying why.
#pragma once

namespace test_support {

// Whether opening a running program's executable file for writing is
// refused (ETXTBSY), found by trying it on a small program started from a
// copy of its file. Asked once per process.
bool running_executable_refuses_writes();

}  // namespace test_support
