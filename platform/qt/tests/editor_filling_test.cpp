// A long text put into a real editor in slices, off screen unless a display is set.
#include "platform/qt/editor_filling.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <functional>

namespace {

// 20,000 numbered lines: several slices' worth of paragraph breaks.
QString longText() {
  QString text;
  for (int line = 0; line < 20000; ++line) text += QStringLiteral("line %1 \u4E2D\u6587\u2029").arg(line);
  text += QStringLiteral("end");
  return text;
}

class EditorFilling : public testing::Test {
 protected:
  EditorFilling() {
    editor.resize(400, 300);
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [this] { ++changes; });
  }

  // Lets the window idle until the text is all in (at most 20 s).
  void idleUntilFilled() {
    QElapsedTimer waited;
    waited.start();
    while (editorFilling(&editor) && waited.elapsed() < 20000) QApplication::processEvents();
  }

  QPlainTextEdit editor;
  int changes = 0;
};

TEST_F(EditorFilling, RestGoesInWhileTheWindowIsIdleAsNoEdit) {
  const QString text = longText();
  fillEditor(&editor, text);
  EXPECT_TRUE(editorFilling(&editor));
  EXPECT_LT(editor.blockCount(), 20001) << "the first slice only";
  idleUntilFilled();
  ASSERT_FALSE(editorFilling(&editor));
  EXPECT_EQ(editor.document()->toRawText(), text);
  EXPECT_EQ(changes, 1) << "the slices after the first raise no text-changed event";
  EXPECT_FALSE(editor.document()->isUndoAvailable());
  EXPECT_TRUE(editor.document()->isUndoRedoEnabled());
  EXPECT_FALSE(QApplication::overrideCursor());
}

// What may change or copy the text waits for all of it; the wheel only looks.
TEST_F(EditorFilling, InputThatMeetsTheTextPutsInTheRestFirst) {
  const QString text = longText();
  const struct {
    const char* name;
    std::function<void(QPlainTextEdit&)> input;
    bool putsInTheRest;
  } inputs[] = {
      {"key", [](QPlainTextEdit& box) { QTest::keyClick(&box, Qt::Key_X); }, true},
      {"Esc, a close request", [](QPlainTextEdit& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
      {"click", [](QPlainTextEdit& box) { QTest::mouseClick(box.viewport(), Qt::LeftButton); }, true},
      {"double click", [](QPlainTextEdit& box) { QTest::mouseDClick(box.viewport(), Qt::LeftButton); }, true},
      {"wheel",
       [](QPlainTextEdit& box) {
         QWheelEvent wheel(QPointF(10, 10), box.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(box.viewport(), &wheel);
       },
       false},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    fillEditor(&editor, text);
    input.input(editor);
    EXPECT_EQ(editorFilling(&editor), !input.putsInTheRest);
    idleUntilFilled();
    EXPECT_FALSE(QApplication::overrideCursor());
  }
  // The key went in after the whole text (at the cursor, the start), as the one step to undo.
  fillEditor(&editor, text);
  QTest::keyClick(&editor, Qt::Key_X);
  EXPECT_EQ(editor.document()->toRawText(), QStringLiteral("x") + text);
  QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor.document()->toRawText(), text);
}

TEST_F(EditorFilling, NewTextDropsTheRestOfTheOldOne) {
  fillEditor(&editor, longText());
  fillEditor(&editor, QStringLiteral("short"));
  EXPECT_FALSE(editorFilling(&editor));
  QApplication::processEvents();
  EXPECT_EQ(editor.document()->toRawText(), QStringLiteral("short"));
  EXPECT_FALSE(QApplication::overrideCursor());

  fillEditor(&editor, longText());
  finishFillingEditor(&editor);
  EXPECT_EQ(editor.document()->toRawText(), longText());
}

}  // namespace
