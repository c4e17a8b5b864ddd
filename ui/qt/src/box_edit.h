#pragma once
// One of the dialog's two boxes: a plain text edit over a box document (see
// box_document.h), whose clipboard, drag and drop carry exactly the
// characters the box stands for, and whose keys treat a line cut into
// blocks as the one line it is.

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace glyphmill::qt {

// Texts at least this long are converted and laid into a document on a
// thread of their own.
inline constexpr int kBackgroundTextLength = 256 * 1024;

class BoxEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit BoxEdit(QWidget* parent = nullptr);

  // Shows `document` (from MakeBoxDocument, moved to this thread) in place
  // of the box's text, as setPlainText would; the box owns it from now on.
  void ShowDocument(std::unique_ptr<QTextDocument> document);

  // The box's text as the box shows it: U+2029 between lines.
  QString BoxText() const;

  // Hands a paste or drop of kBackgroundTextLength characters or more to
  // `insert` (with the clipboard's text) instead of inserting it at once.
  // Such an insert replaces the document and so cannot be undone.
  void SetBigInsertHandler(std::function<void(const QString&)> insert) {
    big_insert_ = std::move(insert);
  }

 signals:
  // A paste or drop was refused because `reason`; the box is unchanged.
  void InsertRefused(const QString& reason);

 protected:
  // The selection as the bytes it stands for (a paragraph end as CR LF, the
  // control pictures as their controls), not as the widget's plain text,
  // which would turn a no-break space into a blank.
  QMimeData* createMimeDataFromSelection() const override;
  // The clipboard's text read back the same way, so that a copy pastes as
  // itself; text the box cannot hold as itself is refused.
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool DeleteAcrossBlocks(QKeyEvent* event);

  std::function<void(const QString&)> big_insert_;
};

}  // namespace glyphmill::qt
