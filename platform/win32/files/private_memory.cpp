/*
 * keepMemoryPrivate takes no action in the Windows build: its body is empty.
 */
#include "platform/private_memory.h"

void keepMemoryPrivate() {}
