#include "converter_dialog.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>

#include "box_edit.h"
#include "dialog_layout_qt.h"
#include "dialog_units.h"
#include "glyphmill/dialog_layout.h"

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

ConverterDialog::ConverterDialog(CodePage page, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(FromView(kDialogTitle));
  QFont font(QString::fromLatin1(kLinuxDialogFontFace));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kDialogFontPoints);
  setFont(font);

  AddControls();
  boxes_ = std::make_unique<QtBoxes>(*upper_, *lower_, std::move(page));
  code_page_label_->setText(QString::fromStdString(boxes_->Page().Name()));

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
      connect(box, &BoxEdit::insertRefused, this, [this](const QString& reason) {
        ShowWarning(reason + tr(".\n\nThe box keeps its text."));
      });
      (spec.id == IDC_UPPER_BOX ? upper_ : lower_) = box;
      control = box;
    } else {
      QPushButton* button = MakeButton(spec.text, this);
      switch (spec.id) {
        case IDC_ENCODE_BUTTON:
          connect(button, &QPushButton::clicked, this, [this] { RunCommand(&RunEncodeCommand); });
          break;
        case IDC_DECODE_BUTTON:
          connect(button, &QPushButton::clicked, this, [this] { RunCommand(&RunDecodeCommand); });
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
  code_page_label_->setGeometry(MapDialogRect(base, kCodePageLabel.x, kCodePageLabel.y,
                                              kCodePageLabel.width, kCodePageLabel.height));
}

void ConverterDialog::RunCommand(CommandResult (*command)(BoxAccess&)) {
  const CommandResult result = command(*boxes_);
  switch (result.status) {
    case CommandStatus::kDone:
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
