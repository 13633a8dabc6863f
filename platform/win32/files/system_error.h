#pragma once
// The C runtime's errno value that stands for a Win32 error code, so that the files backend tells its
// failures as the POSIX one does.
#include <cstdint>

int errnoOfSystemError(uint32_t error);
