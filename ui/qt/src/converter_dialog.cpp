#include "converter_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <functional>
#include <new>
#include <optional>

#include "box_document.h"
#include "box_edit.h"
#include "dialog_layout_qt.h"
#include "dialog_units.h"
#include "glyphmill/decode_report.h"
#include "glyphmill/dialog_layout.h"
#include "glyphmill/notation_commands.h"
#include "glyphmill/notations/notation.h"

namespace glyphmill::qt {
namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The information text keeps CR LF for Windows; a Qt label breaks at LF.
QString InformationText() {
  return FromView(kInformationText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QPushButton* MakeButton(std::string_view text, QWidget* parent) {
  auto* button = new QPushButton(FromView(text), parent);
  // Enter on the focused button presses it, as in a Windows dialog; there is
  // no default button, so Enter elsewhere presses none.
  button->setAutoDefault(true);
  button->setDefault(false);
  return button;
}

}  // namespace

// One command or big insert: its work, run on a thread of its own or at once,
// and what it leaves for the window to show.
struct ConverterDialog::RunningCommand {
  std::atomic<qsizetype> placed{0};  // characters of the new document so far
  std::atomic<qsizetype> total{0};   // of all of it, once known
  std::function<void(RunningCommand&)> work;
  CommandResult result;
  std::unique_ptr<QTextDocument> written;
  BoxEdit* target = nullptr;           // the box that shows `written`
  qsizetype caret = 0;                 // where its caret goes, in characters of the box text
  std::optional<QString> decode_note;  // a command's: what its decode passed over
  QThread* thread = nullptr;
  QElapsedTimer started;
  bool progress_shown = false;

  // Runs the work and hands the new document to the thread of `owner`.
  void Execute(QThread* owner) {
    work(*this);
    if (written) written->moveToThread(owner);
  }
};

ConverterDialog::ConverterDialog(CodePage page, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      page_(std::move(page)) {
  setWindowTitle(FromView(kDialogTitle));
  QFont font(QString::fromLatin1(kLinuxDialogFontFace));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kDialogFontPoints);
  setFont(font);

  AddControls();
  code_page_label_->setText(QString::fromStdString(page_.Name()));
  progress_timer_.setInterval(50);
  connect(&progress_timer_, &QTimer::timeout, this, &ConverterDialog::UpdateProgress);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  CenterOnScreen();
  upper_->setFocus();
}

void ConverterDialog::AddControls() {
  const DialogBaseUnits base = BaseUnitsOf(font());
  setFixedSize(MapDialogSize(base, kDialogWidth, kDialogHeight));
  for (const ControlSpec& spec : kControls) {
    QWidget* control = nullptr;
    if (spec.kind == ControlKind::kEditBox) {
      auto* box = new BoxEdit(this);
      connect(box, &BoxEdit::InsertRefused, this, [this](const QString& reason) {
        ShowWarning(reason + tr(".\n\nBoth boxes keep their texts."));
      });
      box->SetBigInsertHandler(
          [this, box](const QString& clipboard) { RunBigInsert(*box, clipboard); });
      (spec.id == IDC_UPPER_BOX ? upper_ : lower_) = box;
      control = box;
    } else {
      QPushButton* button = MakeButton(spec.text, this);
      switch (spec.id) {
        case IDC_ENCODE_BUTTON:
          connect(button, &QPushButton::clicked, this, [this] { RunChosen(true); });
          break;
        case IDC_DECODE_BUTTON:
          connect(button, &QPushButton::clicked, this, [this] { RunChosen(false); });
          break;
        case IDC_INFO_BUTTON:
          connect(button, &QPushButton::clicked, this, [this] { ShowInformation(); });
          break;
        case IDC_EXIT_BUTTON:
          connect(button, &QPushButton::clicked, this, &QWidget::close);
          break;
        default:
          break;
      }
      control = button;
    }
    // Tests and accessibility tools find a control by its id's name.
    control->setObjectName(FromView(spec.name));
    control->setGeometry(MapDialogRect(base, spec.x, spec.y, spec.width, spec.height));
  }
  // The one addition to the Windows dialog, in the free space between the
  // decode and the information buttons.
  code_page_label_ = new QLabel(this);
  code_page_label_->setObjectName(QStringLiteral("codePageLabel"));
  code_page_label_->setAlignment(Qt::AlignCenter);
  code_page_label_->setToolTip(tr("Code page of the text in both boxes"));
  const QRect label_rect = MapDialogRect(base, kCodePageLabel.x, kCodePageLabel.y,
                                         kCodePageLabel.width, kCodePageLabel.height);
  code_page_label_->setGeometry(label_rect);
  // A running command's progress stands in the label's place.
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("commandProgress"));
  progress_->setTextVisible(false);
  progress_->setGeometry(label_rect);
  progress_->hide();
  decode_note_ = new QLabel(this);
  decode_note_->setObjectName(QStringLiteral("decodeNoteLabel"));
  decode_note_->setGeometry(MapDialogRect(base, kDecodeNoteLabel.x, kDecodeNoteLabel.y,
                                          kDecodeNoteLabel.width, kDecodeNoteLabel.height));
  // The gap is shorter than a line of the dialog's font.
  QFont note_font = font();
  note_font.setPixelSize(decode_note_->height() - 1);
  decode_note_->setFont(note_font);
  decode_note_->hide();

  // The notation both buttons use: chr$ first, as the dialog always was;
  // "detect" lets decode find it (and encode write chr$).
  notation_ = new QComboBox(this);
  notation_->setObjectName(QStringLiteral("notationChooser"));
  notation_->setAccessibleName(tr("Notation"));
  notation_->setToolTip(tr("Notation that both buttons write and read"));
  // Reached with the mouse, so that Tab still cycles over the four buttons.
  notation_->setFocusPolicy(Qt::ClickFocus);
  for (const notations::NotationId id : notations::AllNotations()) {
    notation_->addItem(FromView(notations::NotationName(id)), static_cast<int>(id));
  }
  notation_->addItem(tr("detect"), -1);
  notation_->setGeometry(MapDialogRect(base, kNotationChooser.x, kNotationChooser.y,
                                       kNotationChooser.width, kNotationChooser.height));
}

void ConverterDialog::RunChosen(bool encode) {
  const int chosen = notation_->currentData().toInt();
  if (chosen == static_cast<int>(notations::NotationId::kChrDollar) || (encode && chosen < 0)) {
    RunCommand(encode ? Box::kUpper : Box::kLower, encode ? &RunEncodeCommand : &RunDecodeCommand);
    return;
  }
  if (!utf8_) {
    std::string error;
    utf8_ = CodePage::Open("UTF-8", error);
    if (!utf8_) {
      ShowWarning(QString::fromStdString(error));
      return;
    }
  }
  std::optional<notations::NotationId> id;
  if (chosen >= 0) id = static_cast<notations::NotationId>(chosen);
  auto job = std::make_unique<RunningCommand>();
  job->target = encode ? lower_ : upper_;
  job->work = [encode, id, &upper = *upper_->document(), &lower = *lower_->document(),
               &page = page_, &utf8 = *utf8_](RunningCommand& self) {
    // A byte notation's text goes through the code page, a character one's as UTF-8.
    CommandBoxes bytes(upper, lower, page, &self.placed, &self.total);
    CommandBoxes text(upper, lower, utf8, &self.placed, &self.total);
    notations::NotationId read_as = notations::NotationId::kChrDollar;
    self.result = encode ? RunNotationEncodeCommand(bytes, text, *id)
                         : RunNotationDecodeCommand(bytes, text, id, read_as);
    self.decode_note = QString();
    self.written = bytes.TakeWritten();
    if (!self.written) self.written = text.TakeWritten();
  };
  const BoxEdit* source_box = encode ? upper_ : lower_;
  Start(std::move(job), source_box->document()->characterCount() >= kBackgroundTextLength);
}

ConverterDialog::~ConverterDialog() {
  if (!running_) return;
  running_->thread->wait();
  delete running_->thread;
}

void ConverterDialog::closeEvent(QCloseEvent* event) {
  // The conversion cannot stop halfway; the window ends once it has.
  if (running_) running_->thread->wait();
  event->accept();
}

void ConverterDialog::RunCommand(Box source, Command command) {
  auto job = std::make_unique<RunningCommand>();
  job->target = source == Box::kUpper ? lower_ : upper_;
  job->work = [command, &upper = *upper_->document(), &lower = *lower_->document(),
               &page = page_](RunningCommand& self) {
    CommandBoxes boxes(upper, lower, page, &self.placed, &self.total);
    if (command == &RunDecodeCommand) {
      // The report decodes, and says in one line what it passed over.
      DecodeReport report;
      self.result = RunDecodeCommandWith(
          boxes, [&report](std::string_view notation) { return report.Decode(notation); });
      try {
        self.decode_note = QString::fromStdString(report.Summary());
      } catch (const std::bad_alloc&) {
        self.decode_note = QString();  // the decode succeeded; only its note is left out
      }
    } else {
      self.result = command(boxes);
      self.decode_note = QString();
    }
    self.written = boxes.TakeWritten();
  };
  const BoxEdit* source_box = source == Box::kUpper ? upper_ : lower_;
  Start(std::move(job), source_box->document()->characterCount() >= kBackgroundTextLength);
}

void ConverterDialog::RunBigInsert(BoxEdit& box, const QString& clipboard) {
  // The text around the selection that the insert replaces.
  const QTextCursor selection = box.textCursor();
  QTextCursor head(box.document());
  head.setPosition(selection.selectionStart(), QTextCursor::KeepAnchor);
  QTextCursor tail(box.document());
  tail.setPosition(selection.selectionEnd());
  tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  auto job = std::make_unique<RunningCommand>();
  job->target = &box;
  job->work = [clipboard, before = SelectedBoxText(head),
               after = SelectedBoxText(tail)](RunningCommand& self) {
    try {
      QString shown;
      if (!ClipboardToBoxText(clipboard, shown, self.result.error)) {
        self.result.status = CommandStatus::kUnconvertible;
        return;
      }
      self.caret = before.size() + shown.size();
      self.total.store(before.size() + shown.size() + after.size(), std::memory_order_relaxed);
      self.written = MakeBoxDocument(before + shown + after, &self.placed);
    } catch (const std::bad_alloc&) {
      self.result = {CommandStatus::kOutOfMemory, {}};
    }
  };
  Start(std::move(job), true);
}

void ConverterDialog::Start(std::unique_ptr<RunningCommand> job, bool in_background) {
  if (running_) return;  // one at a time; the boxes are read-only meanwhile
  if (!in_background) {
    job->Execute(thread());
    FinishCommand(std::move(job));
    return;
  }
  upper_->setReadOnly(true);
  lower_->setReadOnly(true);
  RunningCommand* const running = job.get();
  running->thread = QThread::create([running, owner = thread()] { running->Execute(owner); });
  connect(running->thread, &QThread::finished, this, [this, running] {
    if (running_.get() != running) return;  // ended by closing the window
    running->thread->wait();
    FinishCommand(std::move(running_));
  });
  running->started.start();
  running_ = std::move(job);
  progress_timer_.start();
  running->thread->start();
}

void ConverterDialog::FinishCommand(std::unique_ptr<RunningCommand> done) {
  if (done->thread != nullptr) {
    delete done->thread;
    progress_timer_.stop();
    if (done->progress_shown) {
      QApplication::restoreOverrideCursor();
      progress_->hide();
      code_page_label_->show();
    }
    upper_->setReadOnly(false);
    lower_->setReadOnly(false);
  }
  ShowResult(*done);
  emit CommandFinished();
}

void ConverterDialog::UpdateProgress() {
  if (!running_ || running_->started.elapsed() < kShowProgressAfterMs) return;
  if (!running_->progress_shown) {
    running_->progress_shown = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    code_page_label_->hide();
    progress_->show();
  }
  const qsizetype total = running_->total.load(std::memory_order_relaxed);
  if (total == 0) {
    progress_->setRange(0, 0);  // converting: no measure yet
  } else {
    progress_->setRange(0, 1000);
    progress_->setValue(
        static_cast<int>(running_->placed.load(std::memory_order_relaxed) * 1000 / total));
  }
}

void ConverterDialog::ShowResult(RunningCommand& done) {
  const CommandResult& result = done.result;
  switch (result.status) {
    case CommandStatus::kDone:
      done.target->ShowDocument(std::move(done.written));
      if (done.decode_note) SetDecodeNote(*done.decode_note);
      if (done.caret > 0) {
        QTextCursor caret = done.target->textCursor();
        caret.setPosition(DocumentPosition(*done.target->document(), done.caret));
        done.target->setTextCursor(caret);
      }
      return;
    case CommandStatus::kOutOfMemory:
      ShowWarning(
          tr("There is not enough memory for this conversion.\n\nBoth boxes keep their texts."));
      return;
    case CommandStatus::kUnconvertible:
      ShowWarning(QString::fromStdString(result.error) + tr(".\n\nBoth boxes keep their texts."));
      return;
  }
}

void ConverterDialog::SetDecodeNote(const QString& text) {
  decode_note_->setToolTip(text);
  decode_note_->setText(
      decode_note_->fontMetrics().elidedText(text, Qt::ElideRight, decode_note_->width()));
  decode_note_->setVisible(!text.isEmpty());
}

void ConverterDialog::ShowInformation() {
  ShowMessage(QMessageBox::Information, FromView(kInformationTitle), InformationText());
}

void ConverterDialog::ShowWarning(const QString& text) {
  ShowMessage(QMessageBox::Warning, FromView(kDialogTitle), text);
}

void ConverterDialog::ShowMessage(QMessageBox::Icon icon, const QString& title,
                                  const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ConverterDialog::CenterOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

}  // namespace glyphmill::qt
