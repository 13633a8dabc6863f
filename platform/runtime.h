#pragma once
// The GUI runtime under the program: windows, controls, dialogs, timers and the shell. Controls are
// named by their form names (base/form.h), which are also their Qt object names. Every text crossing
// this interface is GBK (code page 936) bytes, but the editor's, which is in the document's encoding;
// the Qt backend converts to and from Unicode at its edge and nowhere else.
#include <cstdint>
#include <functional>
#include <string>

#include "base/utf.h"

// Message box buttons and results.
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int ID_OK = 0;
inline constexpr int ID_CANCEL = 1;
inline constexpr int ID_YES = 5;
inline constexpr int ID_NO = 6;
// Added to a message box's buttons: a box the user did not ask for. The keys pressed in its first
// unaskedBoxDeafTime milliseconds do nothing, so that typing meant for the editor cannot answer it.
inline constexpr int MB_UNASKED = 0x100;
inline constexpr int unaskedBoxDeafTime = 500;

// Input box mode that accepts only typed digits and "-".
inline constexpr int INPUT_INTEGER = 2;
// Input box mode whose entry is masked, for a passphrase (inputText only).
inline constexpr int INPUT_MASKED = 4;

// Caption of a message box that names none.
inline constexpr char defaultCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";  // "信息："

class Runtime {
 public:
  virtual ~Runtime() = default;

  // Modal; returns ID_OK, ID_CANCEL, ID_YES or ID_NO. Closing the box without a button is its Cancel
  // (OK for a box with only OK). An empty caption shows defaultCaption. buttons may carry MB_UNASKED.
  virtual int messageBox(const std::string& text, int buttons, const std::string& caption) = 0;
  // Milliseconds since the user last pressed a key in the program's windows, or since the runtime
  // started when none has been pressed.
  virtual int64_t millisecondsSinceKey() = 0;
  // Modal; on OK stores the entry converted by entryToInteger (base/entry.h) in value and returns true;
  // on Cancel leaves value alone and returns false.
  virtual bool inputBox(const std::string& prompt, const std::string& caption, const std::string& initial,
                        int32_t& value, int mode) = 0;
  // Modal, with an empty entry; on OK stores the entry in text and returns true; on Cancel leaves text
  // alone and returns false. INPUT_MASKED shows each character of the entry as a dot. The entry is GBK
  // like every text here, a character that code page 936 lacks in its GB18030 bytes; a passphrase
  // becomes UTF-8 only where it meets the sealed format (app/cipher_commands.cpp).
  virtual bool inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) = 0;
  // Shows the file dialog named dialog, offering its file name; true when the user confirmed a file,
  // whose full path is then the dialog's file name. On Cancel the file name keeps its value.
  virtual bool showFileDialog(const std::string& dialog) = 0;
  virtual std::string dialogFileName(const std::string& dialog) = 0;

  // The main window's client area under the menu bar, in pixels.
  virtual int clientWidth() = 0;
  virtual int clientHeight() = 0;
  // Sizes the editor; a width or height below 0 becomes 0, above editorSizeLimit (base/form.h) that
  // limit.
  virtual void setEditorSize(int width, int height) = 0;

  // The editor's text as bytes in encoding. The program names the encoding at every call (the
  // document's, app/document.h); a backend used on its own defaults to GBK.
  virtual std::string editorText(TextEncoding encoding) = 0;
  // Shows text, bytes in encoding, up to its first zero byte. Raises the editor's text-changed event
  // before it returns. Takes the text by value, so that a caller can move a big one in and it is not
  // held twice while the editor takes it up.
  virtual void setEditorText(std::string text, TextEncoding encoding) = 0;
  // True when the editor holds no text; costs nothing however long a text is.
  virtual bool editorEmpty() = 0;

  // Period in ms: 0 or less stops the timer, the current value changes nothing, another value starts it
  // anew with that period.
  virtual void setTimerPeriod(const std::string& timer, int milliseconds) = 0;
  virtual void setMenuCaption(const std::string& item, const std::string& caption) = 0;

  // Hands url to the desktop's handler for it and returns at once.
  virtual void openUrl(const std::string& url) = 0;
  // Ends the program at once: no further event reaches a handler, the exit routine runs.
  virtual void endProgram(int code) = 0;
  // Shows the fault and ends the process with exit code -1 at once, without the exit routine.
  virtual void fatalError(const std::string& message) = 0;

  // Runs work off the GUI thread and then done(result) on the GUI thread, as a later event (never
  // before runInBackground returns). The window stays responsive while work runs. Work that throws
  // (running out of memory included) gives done the empty result.
  virtual void runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) = 0;
  // While busy the main window shows the wait cursor and takes no input: its menus, editor, keys and
  // drops do nothing, and it still repaints. A close request still reaches the program, which decides.
  virtual void setBusy(bool busy) = 0;
};

// The runtime the program runs on; set once at start-up (a test sets its scripted one). setRuntime
// returns the one it replaces.
Runtime& runtime();
Runtime* setRuntime(Runtime* backend);
