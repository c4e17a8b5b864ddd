#include "box_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <string>

#include "box_document.h"
#include "box_text.h"

namespace glyphmill::qt {

BoxEdit::BoxEdit(QWidget* parent) : QPlainTextEdit(parent) {
  // Reached with the mouse only: Tab cycles over the buttons, as in the
  // Windows dialog, and moves on from a box instead of typing a tab.
  setFocusPolicy(Qt::ClickFocus);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void BoxEdit::ShowDocument(std::unique_ptr<QTextDocument> document) {
  const QPointer<QTextDocument> previous = this->document();
  QTextDocument* const shown = document.release();
  shown->setParent(this);
  shown->setDocumentLayout(new QPlainTextDocumentLayout(shown));
  shown->setDefaultFont(font());
  setDocument(shown);
  // The widget deletes its own first document; the later ones belong to the box.
  if (previous != nullptr && previous->parent() == this) delete previous;
}

QString BoxEdit::BoxText() const { return BoxTextOf(*document()); }

QMimeData* BoxEdit::createMimeDataFromSelection() const {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(BoxTextToUtf8(SelectedBoxText(textCursor()))));
  return mime;
}

void BoxEdit::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  const QString clipboard = source->text();
  if (big_insert_ && clipboard.size() >= kBackgroundTextLength) {
    big_insert_(clipboard);
    return;
  }
  QString shown;
  std::string error;
  if (!ClipboardToBoxText(clipboard, shown, error)) {
    emit InsertRefused(QString::fromStdString(error));
    return;
  }
  QTextCursor cursor = textCursor();
  // One edit: one undo step, and the layout sees one change, not one a block.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  InsertBoxText(cursor, shown);
  cursor.endEditBlock();
  setTextCursor(cursor);
}

void BoxEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
      // A line break of its own, not a copy of the current block's format,
      // which may mark it as going on with the line before.
      QTextCursor cursor = textCursor();
      cursor.beginEditBlock();
      cursor.removeSelectedText();
      cursor.insertBlock(QTextBlockFormat());
      cursor.endEditBlock();
      setTextCursor(cursor);
      ensureCursorVisible();
      return;
    }
    if (DeleteAcrossBlocks(event)) return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// Backspace at the start of a block that goes on with the line, or Delete
// at the end of one that the next goes on from, would remove only the
// invisible join: remove the character beyond it as well.
bool BoxEdit::DeleteAcrossBlocks(QKeyEvent* event) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection() || event->modifiers() != Qt::NoModifier) return false;
  const auto joined_before = [&] { return cursor.atBlockStart() && ContinuesLine(cursor.block()); };
  const auto joined_after = [&] {
    return cursor.atBlockEnd() && cursor.block().next().isValid() &&
           ContinuesLine(cursor.block().next());
  };
  if (event->key() == Qt::Key_Backspace && joined_before()) {
    cursor.beginEditBlock();
    while (joined_before()) cursor.deletePreviousChar();
    cursor.deletePreviousChar();
    cursor.endEditBlock();
  } else if (event->key() == Qt::Key_Delete && joined_after()) {
    cursor.beginEditBlock();
    while (joined_after()) cursor.deleteChar();
    cursor.deleteChar();
    cursor.endEditBlock();
  } else {
    return false;
  }
  setTextCursor(cursor);
  return true;
}

}  // namespace glyphmill::qt
