// The Qt runtime keeps the runtimes' contract on a window with the form's controls: its boxes answered
// from timers inside their own loops, as a user would, and links caught by a handler for their scheme.
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <map>

#include "platform/qt/qt_runtime.h"
#include "platform/qt/tests/test_window.h"
#include "testing/modal_boxes.h"
#include "testing/runtime_contract.h"

// The desktop's handler for the test's links: it keeps what it was handed. (Outside the anonymous
// namespace, for moc.)
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  // The URLs the desktop handed to this catcher, in the order they came, converted back to the
  // program's GBK bytes.
  std::vector<std::string> links;

 public slots:
  // Qt reaches this slot by its name, the "open" given to setUrlHandler, with the URL that was
  // opened.
  void open(const QUrl& url) { links.push_back(fromQString(url.toString())); }
};

namespace {

// Links with this scheme reach links_ rather than any real desktop handler.
const QString linkScheme = QStringLiteral("quorlin-test");

class QtDriver {
 public:
  QtDriver() {
    // A function-local static is initialised only once, so the toolkit is set up a single time for
    // all drivers in the process.
    static const bool toolkit = (setUpToolkit(), true);  // as the program sets it up, once
    (void)toolkit;
    QObject::connect(form_.editor, &QPlainTextEdit::textChanged, [this] { ++textChanges_; });
    for (QTimer* clock : {form_.versionClock, form_.onlineCountClock})
      QObject::connect(clock, &QTimer::timeout, [this, clock] { ++ticks_[fromQString(clock->objectName())]; });
    QDesktopServices::setUrlHandler(linkScheme, &links_, "open");
  }
  // Unregisters the scheme so that a later openUrl cannot reach a links_ that no longer exists.
  ~QtDriver() { QDesktopServices::unsetUrlHandler(linkScheme); }
  QtDriver(const QtDriver&) = delete;
  QtDriver& operator=(const QtDriver&) = delete;

  Runtime& runtime() { return runtime_; }

  // A result with no matching button text, or a button that is not found, closes the box without a
  // button, which the contract treats as Cancel (OK for an OK-only box).
  void answerMessage(int, int result) {
    const char* text = result == ID_OK       ? "确定"
                       : result == ID_CANCEL ? "取消"
                       : result == ID_YES    ? "是(&Y)"
                       : result == ID_NO     ? "否(&N)"
                                             : nullptr;
    whenModalOpens([this, text](QWidget* box) {
      caption_ = fromQString(box->windowTitle());
      QPushButton* button = text ? buttonWithText(box, toQString(text)) : nullptr;
      if (button) button->click();
      else box->close();
    });
  }

  // With no keys the entry is cancelled with Escape; otherwise the keys are typed as Latin-1 and
  // confirmed with Return. The text shown when the box opened is kept as offered_.
  void answerInput(std::optional<std::string> keys) {
    whenModalOpens([this, keys](QWidget* box) {
      caption_ = fromQString(box->windowTitle());
      auto* entry = box->findChild<QLineEdit*>();
      offered_ = fromQString(entry->text());
      if (keys) QTest::keyClicks(entry, QString::fromLatin1(keys->c_str()));
      QTest::keyClick(entry, keys ? Qt::Key_Return : Qt::Key_Escape);
    });
  }

  void answerFile(std::optional<std::string> file) {
    whenModalOpens([this, file](QWidget* box) {
      auto* dialog = static_cast<QFileDialog*>(box);
      // "fileNameEdit" is the object name of the name field inside QFileDialog.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      caption_ = fromQString(dialog->windowTitle());
      offered_ = fromQString(name->text());
      if (!file) {
        dialog->reject();
        return;
      }
      name->setText(toQString(*file));
      QMetaObject::invokeMethod(dialog, "accept");
    });
  }

  std::string lastCaption() { return caption_; }
  std::string lastOffered() { return offered_; }
  int textChanges() { return textChanges_; }
  // operator[] inserts a zero for a timer that has never ticked.
  int ticks(const std::string& timer) { return ticks_[timer]; }
  std::vector<std::string> openedUrls() { return links_.links; }

  bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < milliseconds) QTest::qWait(5);
    // Returns done() once more, so a condition that became true on the last wait still counts.
    return done();
  }

 private:
  TestWindow form_;
  // Declared after form_, so the window exists when the runtime is built and outlives it.
  QtRuntime runtime_{&form_.window};
  LinkCatcher links_;
  std::string caption_;
  std::string offered_;
  int textChanges_ = 0;
  std::map<std::string, int> ticks_;
};

}  // namespace

// Runs the shared contract tests with QtDriver as their driver.
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, RuntimeContract, QtDriver);

#include "qt_runtime_contract_test.moc"
