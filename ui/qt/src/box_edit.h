#pragma once
// One of the dialog's two boxes: a plain text edit over a box document (see
// box_document.h), whose clipboard, drag and drop carry exactly the
// characters the box stands for, and whose keys treat a line cut into
// blocks as the one line it is.

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>
#include <memory>

namespace glyphmill::qt {

class BoxEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit BoxEdit(QWidget* parent = nullptr);

  // Shows `document` (from MakeBoxDocument, moved to this thread) in place
  // of the box's text, as setPlainText would; the box owns it from now on.
  void ShowDocument(std::unique_ptr<QTextDocument> document);

  // The box's text as the box shows it: U+2029 between lines.
  QString BoxText() const;

 signals:
  // A paste or drop was refused because `reason`; the box is unchanged.
  void insertRefused(const QString& reason);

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
};

}  // namespace glyphmill::qt
