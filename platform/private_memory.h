#pragma once
// Keeping the process's memory, and the text in it, to the process.

// Called first thing in main. On Linux: no core file is written when the process crashes (the
// core-file limit becomes 0) and the process is not dumpable, so that other processes of the same user
// can neither read its memory (/proc/PID/mem, ptrace) nor have a crash handler dump it. Memory that the
// system swaps out is not covered. On Windows it does nothing: no crash dump is written there unless an
// administrator has asked for one.
void keepMemoryPrivate();
