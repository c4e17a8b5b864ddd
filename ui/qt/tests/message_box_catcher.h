#pragma once
// Catches the modal message box that an action opens: reads it while it is
// open and dismisses it, so a test can go on.

#include <QMessageBox>
#include <QString>
#include <functional>

namespace glyphmill::qt {

struct CaughtMessageBox {
  bool appeared = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type button_count = 0;
  bool ok_button = false;
  bool modal = false;  // the application takes input only in the box
  QWidget* owner = nullptr;
};

// Runs `action` and returns what the message box it opened showed.
CaughtMessageBox CatchMessageBox(const std::function<void()>& action);

}  // namespace glyphmill::qt
