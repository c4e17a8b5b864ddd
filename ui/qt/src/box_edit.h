#pragma once
// One of the dialog's two boxes: a plain text edit whose clipboard, drag and
// drop carry exactly the characters the box stands for, and whose caret does
// not blink over a paragraph too long to repaint at every blink.

#include <QPlainTextEdit>
#include <QString>

namespace glyphmill::qt {

// A caret in a paragraph longer than this stays steady: each blink would ask
// the text layout for the caret's place, which it works out anew over the
// whole paragraph (half a second for ten million characters).
inline constexpr int kSteadyCaretParagraph = 100'000;

class BoxEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit BoxEdit(QWidget* parent = nullptr);

 signals:
  // A paste or drop was refused because `reason`; the box is unchanged.
  void insertRefused(const QString& reason);

 protected:
  // The selection as the bytes it stands for (a paragraph end as CR LF, the
  // lone CR and LF markers as CR and LF), not as the widget's plain text,
  // which would turn a no-break space into a blank.
  QMimeData* createMimeDataFromSelection() const override;
  // The clipboard's text read back the same way, so that a copy pastes as
  // itself; text the box cannot hold as itself is refused.
  void insertFromMimeData(const QMimeData* source) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void UpdateCaretBlink();
};

}  // namespace glyphmill::qt
