// The Qt runtime's masked input box, answered as the user would, drawn off screen unless a display is
// set. Texts here are GBK bytes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <string>

#include "platform/qt/qt_runtime.h"
#include "platform/textbridge.h"
#include "testing/modal_boxes.h"

namespace {

// The masked box hands its entry back as GBK through the editor's bridge: a character that code page
// 936 lacks keeps its GB18030 bytes, so the text reaches its UTF-8 whole.
TEST(QtMaskedInputBox, HandsTheEntryBackWhole) {
  QMainWindow window;
  QtRuntime runtime(&window);
  const QString typed = QStringLiteral(u"pass 口令€\U00020000");
  bool masked = false;
  whenModalOpens([&](QWidget* box) {
    auto* entry = box->findChild<QLineEdit*>();
    masked = entry->echoMode() == QLineEdit::Password;
    for (const char32_t c : typed.toUcs4())  // a key a character, as an input method sends them
      QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    QTest::keyClick(entry, Qt::Key_Return);
  });
  std::string text = "before";
  EXPECT_TRUE(runtime.inputText("prompt", "caption", text, INPUT_MASKED));
  EXPECT_TRUE(masked);
  EXPECT_EQ(gbkToLosslessUtf8(text), typed.toStdString());

  whenModalOpens([](QWidget* box) { QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Escape); });
  EXPECT_FALSE(runtime.inputText("prompt", "caption", text, INPUT_MASKED));
  EXPECT_EQ(gbkToLosslessUtf8(text), typed.toStdString()) << "a cancel leaves the text alone";
}

}  // namespace
