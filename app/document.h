#pragma once
// The document in the editor: whether it changed, the encoding of its bytes, and the one way bytes read
// from a file become it.
#include <string>

#include "base/utf.h"

// 1 when the editor's text has changed since a command last saved, loaded or cleared it; else 0.
extern int contentModified;

// The encoding the document's bytes are read and written in: the one its bytes were recognised in when
// it was loaded (encodingOf), GBK for a new or empty document.
extern TextEncoding documentEncoding;

// The editor's text-changed event. An editor emptied by the user holds a new document again, GBK.
void onEditorTextChanged();

// True while a command's work runs off the window's thread (sealing a text, opening a sealed file):
// the window is busy meanwhile, and a close request is refused, so that nothing is lost.
extern bool commandRunning;

// Makes bytes read by Open, Decrypt or a drop the document: the text up to their first zero byte, in the
// encoding recognised from that text, unchanged since loaded.
void loadDocument(std::string bytes);

// The document's bytes, as Save writes them and Encrypt enciphers them: the editor's text in the
// document's encoding. Empty exactly when the editor is.
std::string documentBytes();
