#pragma once
// The converter dialog on Linux: the same window as the Windows program,
// two boxes and four buttons laid out from the shared control table, running
// the shared commands over its boxes through one code page.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "box_text.h"
#include "glyphmill/box_commands.h"
#include "glyphmill/code_page.h"

namespace glyphmill::qt {

// Liberation Sans stands in for "MS Sans Serif", which Linux does not have:
// a sans face that Debian installs, with nearly the same average width at
// 8 points, so the dialog units come out close to the Windows ones.
inline constexpr const char* kLinuxDialogFontFace = "Liberation Sans";

// The object name of the control with `id` from the control table, e.g.
// "IDC_UPPER_BOX"; tests and accessibility tools find controls by it.
QString ControlName(int id);

class ConverterDialog final : public QWidget {
 public:
  explicit ConverterDialog(CodePage page, QWidget* parent = nullptr);

 private:
  void AddControls();
  void RunCommand(CommandResult (*command)(BoxAccess&));
  void ShowInformation();
  void ShowWarning(const QString& text);
  void CenterOnScreen();

  QPlainTextEdit* upper_ = nullptr;
  QPlainTextEdit* lower_ = nullptr;
  QLabel* code_page_label_ = nullptr;
  std::unique_ptr<QtBoxes> boxes_;
};

}  // namespace glyphmill::qt
