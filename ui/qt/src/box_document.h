#pragma once
// The document behind a box, laid out in pieces. The text layout works on one
// paragraph at a time and redoes a whole paragraph for a caret blink or an
// edit, so a notation of millions of characters on one line would stall the
// window at every blink. A box therefore holds each line as blocks of at most
// kBoxBlockLength characters: the first block of a line starts it, the others
// are marked as going on with it and stand for no line break. Reading the box
// joins them again.

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <memory>

namespace glyphmill::qt {

inline constexpr int kBoxBlockLength = 4096;

// True when `block` goes on with the line of the block before it.
bool ContinuesLine(const QTextBlock& block);

// The block format of a block that goes on with the line before it.
QTextBlockFormat ContinuationFormat();

// A document showing `shown` (a box text: U+2029 between lines), each line
// cut into blocks, at a space where one is near. It has no layout yet and
// belongs to the calling thread. `done`, when given, counts the characters
// placed so far, for a progress bar.
std::unique_ptr<QTextDocument> MakeBoxDocument(const QString& shown,
                                               std::atomic<qsizetype>* done = nullptr);

// Inserts `shown` at `cursor`, cut into blocks the same way; the line that
// `cursor` stands in goes on across the first line of `shown`.
void InsertBoxText(QTextCursor& cursor, const QString& shown);

// The box text of `document`: its lines joined by U+2029, each line's blocks
// joined with nothing between them.
QString BoxTextOf(const QTextDocument& document);

// The position in `document` of character `offset` of its box text.
int DocumentPosition(const QTextDocument& document, qsizetype offset);

// The box text of the selection of `cursor`, the same way.
QString SelectedBoxText(const QTextCursor& cursor);

}  // namespace glyphmill::qt
