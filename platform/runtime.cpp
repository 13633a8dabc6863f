/*
 * Keeps the current runtime; setRuntime swaps it, and runtime() dereferences it.
 */
#include "platform/runtime.h"

namespace {
Runtime* current = nullptr;
}

Runtime& runtime() { return *current; }

Runtime* setRuntime(Runtime* backend) {
  Runtime* previous = current;
  current = backend;
  return previous;
}
