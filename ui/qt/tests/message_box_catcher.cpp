/*
 * While the action runs, polls every 10 ms for an active QMessageBox, copies what it shows into
 * the result and closes it, so that a blocking call inside the action can return.
 */
#include "message_box_catcher.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace glyphmill::qt {

CaughtMessageBox CatchMessageBox(const std::function<void()>& action) {
  CaughtMessageBox caught;
  QTimer poll;
  poll.setInterval(10);
  // The box's own modal loop runs this timer.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The cast also gives null for other modal widgets, so polling goes on past them.
    if (box == nullptr) return;
    poll.stop();
    caught.appeared = true;
    caught.title = box->windowTitle();
    caught.text = box->text();
    caught.icon = box->icon();
    caught.button_count = box->buttons().size();
    caught.ok_button = box->button(QMessageBox::Ok) != nullptr;
    caught.modal = box->isModal() && QApplication::activeModalWidget() == box;
    caught.owner = box->parentWidget();
    // Comes last, since ending the box lets the action go on and possibly destroy it.
    box->done(QMessageBox::Ok);
  });
  poll.start();
  action();
  poll.stop();
  return caught;
}

}  // namespace glyphmill::qt
