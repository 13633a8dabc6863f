#pragma once
// The runtime on Qt 6 Widgets: the real program's. It finds the main window's controls by their object
// names (the form names) and converts between the program's GBK texts and Qt's Unicode at this edge.
// A file dialog's control is a plain object holding its form's settings ("acceptMode" as a
// QFileDialog::AcceptMode, "defaultSuffix") and the file name confirmed last ("fileName"); each showing
// builds a fresh dialog from them.
#include <QString>
#include <string>
#include <string_view>

#include "platform/background_work.h"
#include "platform/runtime.h"
#include "platform/textbridge.h"

class QMainWindow;
class QPlainTextEdit;

class QtRuntime : public Runtime {
 public:
  explicit QtRuntime(QMainWindow* window);

  int messageBox(const std::string& text, int buttons, const std::string& caption) override;
  int64_t millisecondsSinceKey() override;
  bool inputBox(const std::string& prompt, const std::string& caption, const std::string& initial, int32_t& value,
                int mode) override;
  bool inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) override;
  bool showFileDialog(const std::string& dialog) override;
  std::string dialogFileName(const std::string& dialog) override;
  int clientWidth() override;
  int clientHeight() override;
  void setEditorSize(int width, int height) override;
  std::string editorText(TextEncoding encoding = TextEncoding::gbk) override;
  void setEditorText(std::string text, TextEncoding encoding = TextEncoding::gbk) override;
  bool editorEmpty() override;
  void setTimerPeriod(const std::string& timer, int milliseconds) override;
  void setMenuCaption(const std::string& item, const std::string& caption) override;
  void openUrl(const std::string& url) override;
  void endProgram(int code) override;
  void fatalError(const std::string& message) override;
  void runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) override;
  void setBusy(bool busy) override;

 private:
  // The main window's editor, found by its form name.
  QPlainTextEdit* editor() const;

  QMainWindow* window_;
  // What the editor's line break stands for: LF in a text whose lines end in LF alone.
  LineBreak editorLineBreak_ = LineBreak::crLf;
  // Its results come back as queued calls on the application's thread.
  BackgroundWork background_;
  bool busy_ = false;
};

// Sets the toolkit up for the program once its QApplication exists: Qt's own texts in Chinese, a CJK
// font for the editor, and no settings file for Qt's dialogs.
void setUpToolkit();

// The program's texts (GBK unless encoding says otherwise) as Qt's Unicode and back, losslessly (see
// platform/textbridge.h).
QString toQString(std::string_view bytes, LineBreak lineBreak = LineBreak::crLf,
                  TextEncoding encoding = TextEncoding::gbk);
std::string fromQString(const QString& text, LineBreak lineBreak = LineBreak::crLf,
                        TextEncoding encoding = TextEncoding::gbk);

// True once endProgram has run: the window's events no longer reach the program's handlers.
bool programEnding();
