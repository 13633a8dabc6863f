#include "app/document.h"

int contentModified = 0;
bool commandRunning = false;

void onEditorTextChanged() { contentModified = 1; }
