/*
 * Calls keepMemoryPrivate before anything else, then returns startProgram's result.
 */
#include "app/startup.h"
#include "platform/private_memory.h"

int main(int argc, char** argv) {
  keepMemoryPrivate();
  return startProgram(argc, argv);
}
