// The program's end on SIGTERM, SIGINT and SIGHUP: the signal ends it as it
// always did (the exit status is that of a program the signal killed), but
// first the update file of a download under way is removed.
#pragma once

// Blocks the three signals in the calling thread (and so in every thread it
// starts afterwards) and starts the thread that waits for them. Main
// thread, before any other thread exists. When that thread cannot be
// started the signals are left as they were.
void handle_end_signals();
