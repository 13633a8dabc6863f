/*
 * Builds a main window whose children carry the form names as object names, so the runtime can
 * find them. The editor sits in the central widget, each file dialog is a plain object holding its
 * settings as properties, and there are two timers and one menu action. Every control is parented
 * to the window, which owns it.
 */
#include "platform/qt/tests/test_window.h"

#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include "base/form.h"
#include "platform/qt/qt_runtime.h"

TestWindow::TestWindow() {
  window.setCentralWidget(new QWidget);
  editor = new QPlainTextEdit(window.centralWidget());
  editor->setObjectName(toQString(editorName));
  // A file dialog's control holds its form's settings and the name confirmed last (qt_runtime.h).
  for (const char* name : {saveDialogName, openDialogName}) {
    auto* dialog = new QObject(&window);
    dialog->setObjectName(toQString(name));
    // name points at one of the two constants, so comparing the pointers picks out the save
    // dialog.
    dialog->setProperty("acceptMode", int(name == saveDialogName ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen));
    dialog->setProperty("defaultSuffix", QStringLiteral("txt"));
    // An empty name means nothing has been confirmed yet, so the first showing offers no name.
    dialog->setProperty("fileName", QString());
  }
  versionClock = new QTimer(&window);
  versionClock->setObjectName(toQString(versionClockName));
  onlineCountClock = new QTimer(&window);
  onlineCountClock->setObjectName(toQString(onlineCountClockName));
  // The action's text starts out as its form name, and it also gets that name as its object name
  // so the runtime can find it.
  onlineCountItem = window.menuBar()->addMenu(QStringLiteral("menu"))->addAction(toQString(onlineCountItemName));
  onlineCountItem->setObjectName(toQString(onlineCountItemName));
}
