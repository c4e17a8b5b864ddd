#include "box_edit.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStyleHints>
#include <QTextBlock>
#include <string>

#include "box_text.h"

namespace glyphmill::qt {
namespace {

// The caret's flash time as the desktop set it, kept while a box holds the
// caret steady; 0 while none does.
int held_flash_time = 0;

// The caret blink is one setting for the whole application; the dialog's
// boxes are its only text fields.
void HoldCaretSteady(bool steady) {
  QStyleHints* hints = QGuiApplication::styleHints();
  if (steady && hints->cursorFlashTime() != 0) {
    held_flash_time = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
  } else if (!steady && held_flash_time != 0) {
    hints->setCursorFlashTime(held_flash_time);
    held_flash_time = 0;
  }
}

}  // namespace

BoxEdit::BoxEdit(QWidget* parent) : QPlainTextEdit(parent) {
  // Reached with the mouse only: Tab cycles over the buttons, as in the
  // Windows dialog, and moves on from a box instead of typing a tab.
  setFocusPolicy(Qt::ClickFocus);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &BoxEdit::UpdateCaretBlink);
  connect(this, &QPlainTextEdit::textChanged, this, &BoxEdit::UpdateCaretBlink);
}

QMimeData* BoxEdit::createMimeDataFromSelection() const {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(BoxTextToUtf8(textCursor().selectedText())));
  return mime;
}

void BoxEdit::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  const std::string utf8 = source->text().toStdString();
  QString shown;
  CodePageFailure failure;
  if (!Utf8ToBoxText(utf8, shown, failure)) {
    const TextPosition at = PositionIn(utf8, failure.offset);
    emit insertRefused(tr("The text to insert, line %1, column %2: %3")
                           .arg(at.line)
                           .arg(at.column)
                           .arg(QString::fromStdString(failure.message)));
    return;
  }
  QTextCursor cursor = textCursor();
  cursor.insertText(shown);
  setTextCursor(cursor);
}

void BoxEdit::focusInEvent(QFocusEvent* event) {
  UpdateCaretBlink();
  QPlainTextEdit::focusInEvent(event);
}

void BoxEdit::UpdateCaretBlink() {
  if (!hasFocus()) return;
  HoldCaretSteady(textCursor().block().length() > kSteadyCaretParagraph);
}

}  // namespace glyphmill::qt
