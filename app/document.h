#pragma once

// 1 when the editor's text has changed since a command last saved, loaded or cleared it; else 0.
extern int contentModified;

// The editor's text-changed event.
void onEditorTextChanged();

// True while a command's work runs off the window's thread (sealing a text, opening a sealed file):
// the window is busy meanwhile, and a close request is refused, so that nothing is lost.
extern bool commandRunning;
