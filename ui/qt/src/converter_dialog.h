#pragma once
// The converter dialog on Linux: the same window as the Windows program,
// two boxes and four buttons laid out from the shared control table, running
// the shared commands over its boxes through one code page. A command over a
// big text runs on a thread of its own while the window goes on painting;
// the boxes keep their texts until the result is ready.

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "box_edit.h"
#include "box_text.h"
#include "glyphmill/box_commands.h"
#include "glyphmill/code_page.h"

class QThread;

namespace glyphmill::qt {

// DejaVu Sans Condensed stands in for "MS Sans Serif", which Linux does not
// have: at 8 points and 96 dpi both measure 6 x 13 pixels in base units, so
// the dialog comes out the same size as the Windows one (383 x 153).
inline constexpr const char* kLinuxDialogFontFace = "DejaVu Sans Condensed";

// After this long a running command shows a busy cursor and its progress.
inline constexpr int kShowProgressAfterMs = 300;

class ConverterDialog final : public QWidget {
  Q_OBJECT

 public:
  explicit ConverterDialog(CodePage page, QWidget* parent = nullptr);
  ~ConverterDialog() override;

  // True while a command or a big insert runs on its own thread.
  bool Busy() const { return running_ != nullptr; }

 signals:
  // A command or big insert ended: its result is shown, or its message was
  // dismissed.
  void CommandFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct RunningCommand;
  using Command = CommandResult (*)(BoxAccess&);

  void AddControls();
  void RunCommand(Box source, Command command);
  // The encode or decode button with the notation the chooser names.
  void RunChosen(bool encode);
  void RunBigInsert(BoxEdit& box, const QString& clipboard);
  void Start(std::unique_ptr<RunningCommand> job, bool in_background);
  void FinishCommand(std::unique_ptr<RunningCommand> done);
  void ShowResult(RunningCommand& done);
  // Shows in one line between the boxes what the last decode passed over,
  // cut to fit (whole in its tooltip); hides the line for an empty text.
  void SetDecodeNote(const QString& text);
  void UpdateProgress();
  void ShowInformation();
  void ShowWarning(const QString& text);
  void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
  void CenterOnScreen();

  const CodePage page_;
  std::optional<CodePage> utf8_;  // the boxes as UTF-8, for character notations
  BoxEdit* upper_ = nullptr;
  BoxEdit* lower_ = nullptr;
  QLabel* code_page_label_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* decode_note_ = nullptr;
  QComboBox* notation_ = nullptr;
  QTimer progress_timer_;
  std::unique_ptr<RunningCommand> running_;
};

}  // namespace glyphmill::qt
