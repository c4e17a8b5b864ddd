#pragma once
// The converter dialog on Linux: the same window as the Windows program,
// two boxes and four buttons laid out from the shared control table, running
// the shared commands over its boxes through one code page.

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "box_text.h"
#include "glyphmill/box_commands.h"
#include "glyphmill/code_page.h"

namespace glyphmill::qt {

// DejaVu Sans Condensed stands in for "MS Sans Serif", which Linux does not
// have: at 8 points and 96 dpi both measure 6 x 13 pixels in base units, so
// the dialog comes out the same size as the Windows one (383 x 153).
inline constexpr const char* kLinuxDialogFontFace = "DejaVu Sans Condensed";

class ConverterDialog final : public QWidget {
 public:
  explicit ConverterDialog(CodePage page, QWidget* parent = nullptr);

 private:
  void AddControls();
  void RunCommand(CommandResult (*command)(BoxAccess&));
  void ShowInformation();
  void ShowWarning(const QString& text);
  void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
  void CenterOnScreen();

  QPlainTextEdit* upper_ = nullptr;
  QPlainTextEdit* lower_ = nullptr;
  QLabel* code_page_label_ = nullptr;
  std::unique_ptr<QtBoxes> boxes_;
};

}  // namespace glyphmill::qt
