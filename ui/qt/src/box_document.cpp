#include "box_document.h"

#include <QTextDocumentFragment>

namespace glyphmill::qt {
namespace {

constexpr int kContinuesLineProperty = QTextFormat::UserProperty + 1;

// How far back from the longest piece to look for a space to end it at.
constexpr int kSpaceSearch = 256;

// The length of the next piece of `rest`: all of it when it fits, else at most
// kBoxBlockLength characters, ending after a space when one is near and never
// between the two halves of a surrogate pair.
qsizetype PieceLength(QStringView rest) {
  if (rest.size() <= kBoxBlockLength) return rest.size();
  for (qsizetype end = kBoxBlockLength; end > kBoxBlockLength - kSpaceSearch; --end) {
    if (rest[end - 1] == u' ') return end;
  }
  return rest[kBoxBlockLength - 1].isHighSurrogate() ? kBoxBlockLength - 1 : kBoxBlockLength;
}

void InsertPieces(QTextCursor& cursor, const QString& shown, std::atomic<qsizetype>* done) {
  qsizetype line_start = 0;
  for (;;) {
    qsizetype line_end = shown.indexOf(QChar::ParagraphSeparator, line_start);
    if (line_end < 0) line_end = shown.size();
    const QStringView line = QStringView(shown).mid(line_start, line_end - line_start);
    qsizetype at = 0;
    do {
      if (at > 0) cursor.insertBlock(ContinuationFormat());
      const qsizetype length = PieceLength(line.mid(at));
      cursor.insertText(line.mid(at, length).toString());
      at += length;
      if (done != nullptr) done->store(line_start + at, std::memory_order_relaxed);
    } while (at < line.size());
    if (line_end == shown.size()) return;
    cursor.insertBlock(QTextBlockFormat());
    line_start = line_end + 1;
  }
}

void AppendBlockText(QString& text, const QTextBlock& block, int from, int to) {
  text += QStringView(block.text()).mid(from, to - from);
}

}  // namespace

bool ContinuesLine(const QTextBlock& block) {
  return block.blockFormat().boolProperty(kContinuesLineProperty);
}

QTextBlockFormat ContinuationFormat() {
  QTextBlockFormat format;
  format.setProperty(kContinuesLineProperty, true);
  return format;
}

std::unique_ptr<QTextDocument> MakeBoxDocument(const QString& shown, std::atomic<qsizetype>* done) {
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document.get());
  // Inside one edit the cursor asks no layout for its place.
  cursor.beginEditBlock();
  InsertPieces(cursor, shown, done);
  cursor.endEditBlock();
  document->setUndoRedoEnabled(true);
  return document;
}

void InsertBoxText(QTextCursor& cursor, const QString& shown) {
  InsertPieces(cursor, shown, nullptr);
}

QString BoxTextOf(const QTextDocument& document) {
  QString text;
  text.reserve(document.characterCount());
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin() && !ContinuesLine(block)) text += QChar::ParagraphSeparator;
    text += block.text();
  }
  return text;
}

int DocumentPosition(const QTextDocument& document, qsizetype offset) {
  qsizetype at = 0;  // box text offset of the block's start
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin() && !ContinuesLine(block)) ++at;  // the line break
    const qsizetype length = block.length() - 1;
    if (offset <= at + length) return block.position() + static_cast<int>(offset - at);
    at += length;
  }
  return document.characterCount() - 1;
}

QString SelectedBoxText(const QTextCursor& cursor) {
  QString text;
  if (!cursor.hasSelection()) return text;
  const QTextDocument& document = *cursor.document();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  QTextBlock block = document.findBlock(start);
  const QTextBlock last = document.findBlock(end);
  AppendBlockText(text, block, start - block.position(),
                  block == last ? end - block.position() : block.length() - 1);
  while (block != last) {
    block = block.next();
    if (!ContinuesLine(block)) text += QChar::ParagraphSeparator;
    AppendBlockText(text, block, 0, block == last ? end - block.position() : block.length() - 1);
  }
  return text;
}

}  // namespace glyphmill::qt
