#pragma once
// A main window that holds the form's controls under their names, as the program's does, for the Qt
// runtime's tests; drawn off screen unless a display is set.
#include <QMainWindow>

class QAction;
class QPlainTextEdit;
class QTimer;

struct TestWindow {
  TestWindow();

  QMainWindow window;
  QPlainTextEdit* editor;
  QTimer* versionClock;
  QTimer* onlineCountClock;
  QAction* onlineCountItem;
};
