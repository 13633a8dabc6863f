#include "platform/qt/editor_filling.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <utility>

namespace {

// A slice ends at its 4096th paragraph break, or at the first one after 2^20 code units: some 15 ms
// of the document's work for lines or for long paragraphs, short enough for the window to answer
// between slices, long enough that what each slice costs besides its paragraphs stays small.
constexpr qsizetype sliceBreaks = 4096;
constexpr qsizetype sliceUnits = qsizetype(1) << 20;

// Where the slice that starts at from ends: just after a paragraph break, or at the end.
qsizetype sliceEnd(const QString& text, qsizetype from) {
  qsizetype at = from;
  for (qsizetype breaks = 1;; ++breaks) {
    const qsizetype next = text.indexOf(QChar::ParagraphSeparator, at);
    if (next < 0) return text.size();
    at = next + 1;
    if (breaks == sliceBreaks || at - from >= sliceUnits) return at;
  }
}

// The rest of one text on its way into the editor; a child of the editor until it is all in.
class EditorFiller : public QObject {
 public:
  EditorFiller(QPlainTextEdit* editor, QString text, qsizetype done)
      : QObject(editor), editor_(editor), text_(std::move(text)), done_(done) {
    QTextDocument* document = editor->document();
    undo_ = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, [this] {
      // The busy cursor only from here: the one who put in the first slice has restored its own by now.
      if (!cursorShown_) QApplication::setOverrideCursor(Qt::BusyCursor);
      cursorShown_ = true;
      putIn(sliceEnd(text_, done_));
      if (done_ == text_.size()) stop();
    });
    timer_.start(0);
  }
  // With the editor that goes away (its document is gone by then).
  ~EditorFiller() override {
    if (!stopped_ && cursorShown_) QApplication::restoreOverrideCursor();
  }

  bool stopped() const { return stopped_; }

  void finish() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    putIn(text_.size());
    QApplication::restoreOverrideCursor();
    stop();
  }

  // Ends the filling; a rest not yet in is dropped, as when a new text replaces it.
  void stop() {
    stopped_ = true;
    timer_.stop();
    text_ = QString();
    editor_->removeEventFilter(this);
    editor_->viewport()->removeEventFilter(this);
    editor_->document()->setUndoRedoEnabled(undo_);
    if (cursorShown_) QApplication::restoreOverrideCursor();
    deleteLater();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Esc asks to close the window, which needs none of the text.
    const bool meetsText = (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) ||
                           type == QEvent::InputMethod || type == QEvent::MouseButtonPress ||
                           type == QEvent::MouseButtonDblClick || type == QEvent::ContextMenu || type == QEvent::Drop;
    if (meetsText && !stopped_) finish();
    return QObject::eventFilter(watched, event);
  }

 private:
  void putIn(qsizetype end) {
    if (end <= done_) return;
    const QSignalBlocker quiet(editor_);
    QTextCursor at(editor_->document());
    at.movePosition(QTextCursor::End);
    at.insertText(text_.sliced(done_, end - done_));
    done_ = end;
  }

  QPlainTextEdit* editor_;
  QString text_;
  qsizetype done_;  // code units of text_ in the editor
  QTimer timer_;
  bool undo_ = true;
  bool cursorShown_ = false;
  bool stopped_ = false;
};

EditorFiller* fillerOf(const QPlainTextEdit* editor) {
  for (QObject* child : editor->children())
    if (auto* filler = dynamic_cast<EditorFiller*>(child); filler && !filler->stopped()) return filler;
  return nullptr;
}

}  // namespace

void fillEditor(QPlainTextEdit* editor, QString text) {
  if (EditorFiller* earlier = fillerOf(editor)) earlier->stop();
  const qsizetype first = sliceEnd(text, 0);
  if (first == text.size()) {
    editor->setPlainText(text);
    return;
  }
  editor->setPlainText(text.first(first));
  new EditorFiller(editor, std::move(text), first);
}

void finishFillingEditor(QPlainTextEdit* editor) {
  if (EditorFiller* filler = fillerOf(editor)) filler->finish();
}

bool editorFilling(const QPlainTextEdit* editor) { return fillerOf(editor) != nullptr; }
