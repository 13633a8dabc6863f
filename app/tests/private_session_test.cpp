// A session in the real window under a fresh, empty home folder: Save, Encrypt, Open and Decrypt leave
// nothing there, neither the file dialogs' history nor their last folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/main_window.h"
#include "base/form.h"
#include "platform/qt/qt_runtime.h"
#include "testing/modal_boxes.h"
#include "web/update_check.h"

namespace {

namespace fs = std::filesystem;

std::string home;  // the session's own

// Every path under the home folder, relative to it.
std::vector<std::string> homeListing() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(home)) names.push_back(fs::relative(entry, home).string());
  std::sort(names.begin(), names.end());
  return names;
}

using Answer = std::function<void(QWidget*)>;

// Answers the boxes that open one after another, each in turn: an answer that leaves its box open is
// tried again on the next tick.
void answerInTurn(std::vector<Answer> answers) {
  if (answers.empty()) return;
  whenModalOpens([answers](QWidget* box) {
    answers.front()(box);
    if (!box->isVisible()) answerInTurn(std::vector<Answer>(answers.begin() + 1, answers.end()));
  });
}

Answer chooseFile(const QString& path) {
  return [path](QWidget* box) {
    auto* dialog = qobject_cast<QFileDialog*>(box);
    if (!dialog) {
      box->close();
      return;
    }
    // The name the dialog offers is selected in its list, which wins over a typed name: the user picks
    // another by typing it after clearing that selection.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
      if (view->selectionModel()) view->selectionModel()->clear();
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
    // A dialog still settling what it offered may put it back: the next tick tries again.
    if (dialog->selectedFiles() != QStringList{path}) return;
    static_cast<QDialog*>(dialog)->accept();
  };
}

Answer enterPassword(const QString& password) {
  return [password](QWidget* box) {
    auto* entry = box->findChild<QLineEdit*>();
    if (entry) entry->setText(password);
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->accept();
    else box->close();
  };
}

void runMenuItem(QWidget* window, const char* caption, std::vector<Answer> answers) {
  answerInTurn(std::move(answers));
  window->findChild<QAction*>(toQString(caption))->trigger();
}

TEST(PrivateSession, FileDialogsLeaveNothingInTheHomeFolder) {
  // Its own binary, so that no dialog has asked Qt yet where settings go when the home folder moves.
  QTemporaryDir homeFolder;
  home = homeFolder.path().toStdString();
  qputenv("HOME", homeFolder.path().toLocal8Bit());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) qunsetenv(name);
  setUpToolkit();
  updateSiteHost = "127.0.0.1:1";
  MainWindow window;
  QtRuntime backend(&window);
  setRuntime(&backend);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::vector<std::string> before = homeListing();

  QTemporaryDir files;
  const QString folder = files.path() + QStringLiteral(u"/私人日记");
  ASSERT_TRUE(QDir().mkpath(folder));
  backend.setEditorText("my diary");
  runMenuItem(&window, "另存为/保存", {chooseFile(folder + QStringLiteral("/diary.txt"))});
  runMenuItem(&window, "加密",
              {enterPassword(QStringLiteral("1234")), chooseFile(folder + QStringLiteral("/diary.enc"))});
  ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/diary.enc")));
  backend.setEditorText({});
  contentModified = 0;
  runMenuItem(&window, "打开", {chooseFile(folder + QStringLiteral("/diary.txt"))});
  ASSERT_EQ(backend.editorText(), "my diary");
  backend.setEditorText({});
  contentModified = 0;
  runMenuItem(&window, "解密",
              {chooseFile(folder + QStringLiteral("/diary.enc")), enterPassword(QStringLiteral("1234"))});
  ASSERT_EQ(backend.editorText(), "my diary");

  EXPECT_EQ(homeListing(), before);
  setRuntime(nullptr);
}

}  // namespace
