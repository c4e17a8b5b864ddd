#pragma once
// The dialog's two boxes as the command logic sees them: the bytes of one
// code page. A box holds Unicode, so reading goes box text -> UTF-8 -> code
// page, and writing the other way.
//
// Line breaks: the box stores each line break as a paragraph end, which reads
// as CR LF, the line break of the Windows dialog. A lone LF is shown as a
// line separator (U+2028, what Shift+Enter types). The other control
// characters, a lone CR among them, show as their pictures (U+2400 + code,
// U+2421 for DEL: CR as U+240D, ESC as U+241B), TAB as itself; each comes back
// as the same byte. Text whose characters the box would store as something
// else (U+2028, U+2029, those pictures and the frame marks U+FDD0, U+FDD1
// themselves) is refused rather than altered.

#include <QString>
#include <QTextDocument>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "glyphmill/box_commands.h"
#include "glyphmill/code_page.h"

namespace glyphmill::qt {

// The bytes a box's raw text stands for, still in UTF-8.
std::string BoxTextToUtf8(const QString& raw);

// The box text that shows `utf8`; false with `failure` (offset in `utf8`)
// when a character cannot be shown as itself.
bool Utf8ToBoxText(std::string_view utf8, QString& shown, CodePageFailure& failure);

// The box text for `clipboard` (text from the clipboard or a drop, as the
// other way of BoxTextToUtf8); false with `error` saying where and why when
// a character cannot be shown as itself.
bool ClipboardToBoxText(const QString& clipboard, QString& shown, std::string& error);

// The two boxes as one command sees them. It reads the source box's document,
// which nothing changes while the command runs, on whichever thread runs it,
// and keeps the text for the other box as a new document (see
// box_document.h), shown once the command is done; until then both boxes
// are as they were.
class CommandBoxes final : public BoxAccess {
 public:
  // `placed` and `total`, when given, follow the making of the new document.
  CommandBoxes(const QTextDocument& upper, const QTextDocument& lower, const CodePage& page,
               std::atomic<qsizetype>* placed = nullptr, std::atomic<qsizetype>* total = nullptr);

  bool ReadBox(Box box, std::string& bytes, std::string& error) override;
  bool WriteBox(Box box, std::string_view bytes, std::string& error) override;

  // The new document of the box written; none before a write succeeded.
  std::unique_ptr<QTextDocument> TakeWritten() { return std::move(written_); }

 private:
  const QTextDocument& upper_;
  const QTextDocument& lower_;
  const CodePage& page_;
  std::atomic<qsizetype>* placed_;
  std::atomic<qsizetype>* total_;
  std::unique_ptr<QTextDocument> written_;
};

}  // namespace glyphmill::qt
