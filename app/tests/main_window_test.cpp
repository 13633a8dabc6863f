// The real window under Qt (offscreen when no display is set).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "app/cipher_commands.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/window_events.h"
#include "base/form.h"
#include "cipher/sealed/sealed.h"
#include "platform/disk.h"
#include "platform/qt/qt_runtime.h"
#include "testing/modal_boxes.h"
#include "testing/test_http_server.h"
#include "web/online_counter.h"
#include "web/update_check.h"

namespace {

class MainWindowTest : public testing::Test {
 protected:
  // As the program sets the toolkit up, once.
  static void SetUpTestSuite() { setUpToolkit(); }

  void SetUp() override {
    window = new MainWindow;
    backend = new QtRuntime(window);
    previous = setRuntime(backend);
    contentModified = 0;
    runDirectory = new QTemporaryDir;
    setRunDirectory(runDirectory->path().toStdString());
    // No request leaves the machine: the timers that onWindowCreated arms ask a port nobody serves.
    updateSiteHost = "127.0.0.1:1";
  }

  void TearDown() override {
    updateSiteHost = "www.quorlin.com";
    setRuntime(previous);
    delete backend;
    delete window;
    delete runDirectory;
  }

  MainWindow* window = nullptr;
  QtRuntime* backend = nullptr;
  Runtime* previous = nullptr;
  QTemporaryDir* runDirectory = nullptr;

  QPlainTextEdit* editor() const { return window->findChild<QPlainTextEdit*>(toQString(editorName)); }
};

TEST_F(MainWindowTest, FormAsDescribed) {
  ASSERT_EQ(window->windowTitle(), toQString(windowCaption));
  const Qt::WindowFlags flags = window->windowFlags();
  ASSERT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  ASSERT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  ASSERT_TRUE(flags & Qt::WindowCloseButtonHint);

  QStringList menus;
  for (QAction* menu : window->menuBar()->actions()) {
    QStringList items;
    for (QAction* item : menu->menu()->actions()) {
      items << item->text();
      ASSERT_EQ(item->objectName(), item->text());
    }
    menus << menu->text() + ": " + items.join(u',');
  }
  ASSERT_EQ(menus, QStringList({toQString("文件: 新建,打开,另存为/保存,退出"),
                                toQString("帮助: 简介,联系作者,在线人数"), toQString("高级: 加密,解密,安全加密")}));

  for (const char* name :
       {editorName, onlineCountClockName, versionClockName, saveDialogName, openDialogName, sealedSaveDialogName})
    ASSERT_TRUE(window->findChild<QObject*>(toQString(name))) << name;
  // Each file dialog is built when it is shown, with the form's settings.
  for (const auto& [name, mode, fileMode, suffix] :
       {std::tuple(saveDialogName, QFileDialog::AcceptSave, QFileDialog::AnyFile, "txt"),
        std::tuple(openDialogName, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "txt"),
        std::tuple(sealedSaveDialogName, QFileDialog::AcceptSave, QFileDialog::AnyFile, "age")}) {
    bool checked = false;
    whenModalOpens([&](QWidget* box) {
      auto* dialog = static_cast<QFileDialog*>(box);
      checked = dialog->acceptMode() == mode && dialog->fileMode() == fileMode &&
                dialog->defaultSuffix() == QLatin1String(suffix);
      dialog->reject();
    });
    ASSERT_FALSE(backend->showFileDialog(name));
    ASSERT_TRUE(checked) << name;
  }
}

// The editor as the user meets it under the program's skin: 14-pixel text, long lines wrapped and the
// vertical scroll bar always there (skinnedSelectionHidesWhileInactive looks at its selection).
TEST_F(MainWindowTest, EditorAsTheUserSeesIt) {
  onWindowCreated();  // the skin and its aero effect, as at start-up
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QPlainTextEdit* e = editor();
  ASSERT_EQ(QFontInfo(e->font()).pixelSize(), 14);
  ASSERT_TRUE(e->verticalScrollBar()->isVisible());
  backend->setEditorText(std::string(500, 'x'));
  QApplication::processEvents();
  ASSERT_EQ(e->blockCount(), 1);
  ASSERT_TRUE(e->document()->firstBlock().layout()->lineCount() > 1);
  ASSERT_FALSE(e->horizontalScrollBar()->isVisible());
}

TEST_F(MainWindowTest, NoTimerRunsBeforeTheCreatedEvent) {
  auto* online = window->findChild<QTimer*>(toQString(onlineCountClockName));
  auto* version = window->findChild<QTimer*>(toQString(versionClockName));
  ASSERT_TRUE(!online->isActive() && !version->isActive());
  onWindowCreated();
  ASSERT_TRUE(online->isActive() && version->isActive());
  ASSERT_EQ(online->interval(), 5000);
  ASSERT_EQ(version->interval(), 3000);
  backend->setTimerPeriod(versionClockName, 0);
  ASSERT_FALSE(version->isActive());
}

TEST_F(MainWindowTest, WindowStaysResponsiveWhileTheCounterWaits) {
  QAction* item = window->findChild<QAction*>(toQString(onlineCountItemName));
  {
    TestHttpServer site;
    TestReply silence;
    silence.neverAnswer = true;
    site.reply("/renshutongji.php", silence);
    updateSiteHost = "127.0.0.1:" + std::to_string(site.port());  // TearDown puts it back
    refreshOnlineCount();
    bool eventsRan = false;
    QTimer::singleShot(20, [&eventsRan] { eventsRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventsRan && site.requests().size() == 1; }, 5000));
    refreshOnlineCount();  // a tick while the request still waits starts no second one
    QTest::qWait(100);
    ASSERT_EQ(site.requests().size(), size_t(1));
    ASSERT_EQ(item->text(), toQString(onlineCountItemName));
  }
  // The site has gone: the waiting request ends empty and the caption shows no count.
  EXPECT_TRUE(QTest::qWaitFor([item] { return item->text() == toQString("在线人数："); }, 15000));
  EXPECT_EQ(item->text(), toQString("在线人数："));
}

// A user types steadily across the moment the notice of a newer version is due: every key reaches the
// editor, the notice comes once the typing has paused, and a key in its first moment does not answer it.
TEST_F(MainWindowTest, UpdateNoticeNeverTakesTheUsersKeys) {
  TestHttpServer site;
  site.reply("/bb.txt", {httpResponse("200 OK", "9.9")});
  updateSiteHost = "127.0.0.1:" + std::to_string(site.port());  // TearDown puts it back
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor()->setFocus();

  QElapsedTimer clock;
  clock.start();
  const QString typed = QStringLiteral("my diary now, day by day");
  qint64 lastKeyAt = 0;
  int next = 0;
  // Keys go where the user's keys would: to the focus, whatever window has it.
  QTimer typing;
  QObject::connect(&typing, &QTimer::timeout, [&] {
    if (next == typed.size()) {
      typing.stop();
      return;
    }
    QTest::keyClick(QApplication::focusWidget(), typed.at(next++).toLatin1());
    lastKeyAt = clock.elapsed();
  });
  typing.start(100);
  backend->setTimerPeriod(versionClockName, 1000);  // due in the middle of the typing

  qint64 shownAt = -1;
  qint64 closedAt = -1;
  QString textWhenShown;
  bool secondKeySent = false;
  whenModalOpens([&](QWidget* box) {
    if (shownAt < 0) {
      shownAt = clock.elapsed();
      textWhenShown = editor()->toPlainText();
      QObject::connect(static_cast<QDialog*>(box), &QDialog::finished, [&] { closedAt = clock.elapsed(); });
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // at once: ignored
    } else if (!secondKeySent && clock.elapsed() - shownAt >= unaskedBoxDeafTime + 100) {
      secondKeySent = true;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // later: answers the box
    }
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return closedAt >= 0; }, 10000)) << "the notice did not come and go";
  EXPECT_EQ(textWhenShown, typed);
  EXPECT_EQ(editor()->toPlainText(), typed);
  EXPECT_GE(shownAt - lastKeyAt, typingPause - 50) << "the notice came before the typing paused";
  EXPECT_GE(closedAt - shownAt, unaskedBoxDeafTime) << "a key in the notice's first moment answered it";
  EXPECT_TRUE(secondKeySent);
}

TEST_F(MainWindowTest, TypingTabAndEnter) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor()->setFocus();
  QTest::keyClicks(editor(), QStringLiteral("ab"));
  ASSERT_EQ(contentModified, 1);
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  editor()->setFocus();
  QTest::keyClick(editor(), Qt::Key_Return);
  QTest::keyClicks(editor(), QStringLiteral("c"));
  ASSERT_EQ(QString::fromStdString(backend->editorText()), QStringLiteral("ab\r\nc"));
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Delete);
  ASSERT_EQ(contentModified, 1);  // deleting everything again leaves it changed
}

TEST_F(MainWindowTest, AltWithACharacterTypesNothing) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor()->setFocus();
  for (const char key : {'f', 'h', 'a', '1', ' '}) {
    QTest::keyClick(editor(), key, Qt::AltModifier);
    QTest::keyClick(editor(), key, Qt::AltModifier | Qt::ShiftModifier);
  }
  QTest::keyClicks(editor(), QStringLiteral("x"));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("x"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MainWindowTest, EscapeIsACloseRequestThatAsksFirst) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor()->setFocus();
  QTest::keyClicks(editor(), QStringLiteral("x"));
  // Esc on the question is its Cancel: the window stays, with the text still changed.
  QString asked;
  whenModalOpens([&asked](QWidget* box) {
    asked = static_cast<QMessageBox*>(box)->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  QTest::keyClick(editor(), Qt::Key_Escape);
  ASSERT_EQ(asked, toQString("文本内容已改变 是否需要保存？"));
  ASSERT_TRUE(window->isVisible());
  ASSERT_EQ(QString::fromStdString(backend->editorText()), QStringLiteral("x"));
  ASSERT_EQ(contentModified, 1);

  // Offscreen, the window is not given back the focus the box took; its Esc shortcut needs it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  whenModalOpens([](QWidget* box) {
    if (QPushButton* no = buttonWithText(box, toQString("否(&N)"))) no->click();  // do not save
    else box->close();
  });
  QTest::keyClick(editor(), Qt::Key_Escape);
  ASSERT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, EditorFillsTheClientAreaAtEverySize) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  for (const QSize size : {QSize(766, 485), QSize(400, 300), QSize(1000, 700)}) {
    window->resize(size);
    QApplication::processEvents();
    ASSERT_EQ(editor()->geometry(), window->centralWidget()->rect());
    ASSERT_EQ(editor()->height(), window->height() - window->menuBar()->height());
  }
}

// Also run under Xvfb with a window manager, whose frame comes only after the window is mapped.
TEST_F(MainWindowTest, StartsCentredAtItsOuterSize) {
  window->showAtFormPlace();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect centred((screen.width() - 766) / 2, (screen.height() - 485) / 2, 766, 485);
  EXPECT_TRUE(QTest::qWaitFor([this, &centred] { return window->frameGeometry() == centred; }));
  QTest::qWait(300);  // and it stays so
  ASSERT_EQ(window->frameGeometry(), centred);
}

TEST_F(MainWindowTest, PastedZeroIsLeftOut) {
  QApplication::clipboard()->setText(QString::fromUtf16(u"a\0b\0", 4));
  editor()->paste();
  ASSERT_EQ(editor()->document()->toRawText(), QStringLiteral("ab"));
  ASSERT_EQ(backend->editorText(), std::string("ab"));
}

// A file dropped from a file manager opens like Open, after the question about changed text; the
// first local file counts. A dropped text still goes into the editor.
TEST_F(MainWindowTest, DroppedFileOpensAfterTheQuestion) {
  const QString file = QDir(runDirectory->path()).filePath(QStringLiteral("dropped.txt"));
  ASSERT_TRUE(writeWholeFile(file.toStdString(), "\xD6\xD0\xCE\xC4"));  // "中文"
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  editor()->setFocus();
  QTest::keyClicks(editor(), QStringLiteral("x"));

  QMimeData files;
  files.setUrls({QUrl(QStringLiteral("https://example.com/a.txt")), QUrl::fromLocalFile(file),
                 QUrl::fromLocalFile(QStringLiteral("/nonexistent/other.txt"))});
  files.setText(QUrl::fromLocalFile(file).toString());
  // A whole drag, delivered as the window system delivers it: to the window, which passes it to the
  // widget under the pointer. True when the drop was taken as a copy.
  const auto drop = [this](const QMimeData& data) {
    const QPoint at = editor()->viewport()->mapTo(window, editor()->viewport()->rect().center());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &enter);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &drop);
    return enter.isAccepted() && drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
  };

  for (const int answer : {ID_CANCEL, ID_NO}) {
    QString asked;
    whenModalOpens([&asked, answer](QWidget* box) {
      asked = static_cast<QMessageBox*>(box)->text();
      if (QPushButton* no = buttonWithText(box, toQString("否(&N)")); no && answer == ID_NO) no->click();
      else box->close();
    });
    ASSERT_TRUE(drop(files));
    const QString kept = answer == ID_NO ? QStringLiteral(u"中文") : QStringLiteral("x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty() && editor()->toPlainText() == kept; }));
    ASSERT_EQ(asked, toQString("文本内容已改变 是否需要保存？"));
    ASSERT_EQ(editor()->toPlainText(), kept);
    ASSERT_EQ(contentModified, answer == ID_NO ? 0 : 1);
  }

  QMimeData text;
  text.setText(QStringLiteral("dropped text"));
  drop(text);
  ASSERT_EQ(editor()->toPlainText(), QStringLiteral(u"中文dropped text"));
}

// Answers the boxes that open one after another, each with its own answer; an answer must close its box
// at once, so that the next answer does not take it for its own.
void answerInTurn(std::vector<std::function<void(QWidget*)>> answers) {
  if (answers.empty()) return;
  // The next answer waits until this one has closed its box, so that a box that is still settling
  // (and gets this answer again on a later tick) is not taken for the next one's.
  auto answered = std::make_shared<bool>(false);
  whenModalOpens([answers, answered](QWidget* box) {
    if (*answered) return;
    answers.front()(box);
    if (box->isVisible()) return;
    *answered = true;
    answerInTurn({answers.begin() + 1, answers.end()});
  });
}

// Types a passphrase into the masked box and confirms it; masked tells whether the entry was masked.
std::function<void(QWidget*)> enterPassphrase(const QString& passphrase, bool& masked) {
  return [passphrase, &masked](QWidget* box) {
    auto* entry = box->findChild<QLineEdit*>();
    if (!entry || qobject_cast<QFileDialog*>(box)) return;  // not the passphrase box yet
    masked = entry->echoMode() == QLineEdit::Password;
    for (const char32_t c : passphrase.toUcs4())  // a key a character, as an input method sends them
      QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    QTest::keyClick(entry, Qt::Key_Return);
  };
}

std::function<void(QWidget*)> chooseFile(const QString& file) {
  return [file](QWidget* box) {
    auto* dialog = qobject_cast<QFileDialog*>(box);
    if (!dialog) return;  // not the dialog yet
    // The name the dialog offers is selected in its list, which wins over a typed one: the user picks
    // another by typing it after clearing that selection.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
      if (view->selectionModel()) view->selectionModel()->clear();
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(file);
    // A dialog still settling what it offered may put it back: the next tick tries again.
    const QStringList chosen = dialog->selectedFiles();  // a save dialog adds its suffix to a bare name
    if (chosen.size() != 1 || !chosen.first().startsWith(file)) return;
    QMetaObject::invokeMethod(dialog, "accept");  // as the dialog's own button does
  };
}

// "安全加密" and "解密" through the menus: the passphrase in masked boxes, scrypt off the window's
// thread while the window waits, busy, and refuses to close; then the text back from the file.
TEST_F(MainWindowTest, SealedFileThroughTheMenus) {
  sealWorkFactor = 10;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const std::string text = "第一行\r\nsecond line";
  backend->setEditorText(text);
  const QString passphrase = QStringLiteral(u"pass 口令");
  const QString folder = runDirectory->path();
  bool masked[3] = {};
  answerInTurn({enterPassphrase(passphrase, masked[0]), enterPassphrase(passphrase, masked[1]),
                chooseFile(QDir(folder).filePath(QStringLiteral("notes")))});
  window->findChild<QAction*>(toQString("安全加密"))->trigger();
  EXPECT_TRUE(masked[0] && masked[1]);
  EXPECT_FALSE(window->isEnabled()) << "the window waits for the work";
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->isEnabled(); }));
  EXPECT_FALSE(QApplication::overrideCursor());
  EXPECT_EQ(contentModified, 0);
  const std::string file = QDir(folder).filePath(QStringLiteral("notes.age")).toStdString();
  std::string plain;
  EXPECT_EQ(unsealBytes(readWholeFile(file), passphrase.toStdString(), plain), SealStatus::done);
  EXPECT_EQ(plain, text);

  backend->setEditorText("other");
  contentModified = 0;
  QString told;
  answerInTurn({chooseFile(QString::fromStdString(file)), enterPassphrase(QStringLiteral("wrong"), masked[2]),
                [&told](QWidget* box) {
                  told = static_cast<QMessageBox*>(box)->text();
                  box->close();
                }});
  window->findChild<QAction*>(toQString("解密"))->trigger();
  EXPECT_TRUE(masked[2]);
  EXPECT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }));
  EXPECT_EQ(told, toQString("口令不对，无法解密"));
  EXPECT_EQ(backend->editorText(), "other");

  answerInTurn({chooseFile(QString::fromStdString(file)), enterPassphrase(passphrase, masked[2])});
  window->findChild<QAction*>(toQString("解密"))->trigger();
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->isEnabled(); }));
  EXPECT_EQ(backend->editorText(), text);
  EXPECT_EQ(contentModified, 0);
  sealWorkFactor = defaultWorkFactor;
}

// A note written in UTF-8 opens readable; what is typed into it stays UTF-8 until the editor is emptied.
TEST_F(MainWindowTest, Utf8NoteOpensAsItsCharacters) {
  const QString file = QDir(runDirectory->path()).filePath(QStringLiteral("note.txt"));
  const std::string note = "\xE6\x98\x9F\xE6\x9C\x9F\xE4\xBA\x94\r\nFriday";  // "星期五", in UTF-8
  ASSERT_TRUE(writeWholeFile(file.toStdString(), note));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  openFile(file.toStdString());
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral(u"星期五\nFriday"));
  EXPECT_EQ(documentEncoding, TextEncoding::utf8);
  EXPECT_EQ(contentModified, 0);

  editor()->setFocus();
  editor()->moveCursor(QTextCursor::End);
  QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QStringLiteral(u"晴"), Qt::NoModifier);
  EXPECT_EQ(documentBytes(), note + "\xE6\x99\xB4");
  EXPECT_EQ(contentModified, 1);

  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Delete);
  EXPECT_EQ(documentEncoding, TextEncoding::gbk);
}

// With the skin on, the selection still hides while the window is inactive.
TEST_F(MainWindowTest, SkinnedSelectionHidesWhileInactive) {
  onWindowCreated();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  editor()->setFocus();
  QTest::keyClicks(editor(), QStringLiteral("selected text"));
  editor()->selectAll();
  const QColor highlight = editor()->palette().color(QPalette::Active, QPalette::Highlight);
  ASSERT_EQ(highlight, qApp->palette().color(QPalette::Active, QPalette::Highlight));  // the skin's
  const auto highlighted = [this, &highlight] {
    const QImage drawn = editor()->viewport()->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (drawn.pixelColor(x, y).rgb() == highlight.rgb()) return true;
    return false;
  };
  ASSERT_TRUE(highlighted());

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(window->isActiveWindow());
  ASSERT_FALSE(highlighted());
}

}  // namespace
