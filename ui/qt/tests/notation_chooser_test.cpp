// The dialog's notation chooser on real widgets: it takes free space only,
// chr$ is the default and behaves as the dialog always did, and the buttons
// write and read the chosen notation or detect it.
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "converter_dialog.h"
#include "glyphmill/code_page.h"
#include "glyphmill/dialog_layout.h"

namespace glyphmill::qt {

// Qt Test runs init() and cleanup() around each test slot, so every test works on its own dialog.
// The helpers above the slots section are plain methods, which the runner does not call as tests.
class NotationChooserTest : public QObject {
  Q_OBJECT

 private:
  // A failed check returns from here at once, so the page is dereferenced only when it holds a
  // value. Since init() is the caller, a failure also keeps the test slot from running.
  void Open() {
    std::string error;
    std::optional<CodePage> page = CodePage::Open("Windows-1252", error);
    QVERIFY2(page.has_value(), error.c_str());
    dialog_ = std::make_unique<ConverterDialog>(std::move(*page));
    dialog_->show();
    // Keyboard focus, which Choose() asks for, takes effect only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
  }
  QComboBox* Chooser() const {
    return dialog_->findChild<QComboBox*>(QStringLiteral("notationChooser"));
  }
  QPlainTextEdit* Box(const char* name) const {
    return dialog_->findChild<QPlainTextEdit*>(QLatin1String(name));
  }
  // With the keys, from the first entry down.
  void Choose(const QString& name) {
    QComboBox* chooser = Chooser();
    const int index = chooser->findText(name);
    QVERIFY(index >= 0);
    chooser->setFocus();
    // Home goes to entry 0 whatever was chosen before, so an entry at index 2 is then reached with
    // exactly two Down presses.
    QTest::keyClick(chooser, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(chooser, Qt::Key_Down);
    // Catches keys that moved the selection differently from the count, for instance past a
    // disabled entry.
    QCOMPARE(chooser->currentText(), name);
  }
  void Press(const char* button) {
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
  }
  // Raw text keeps characters such as no-break spaces, which toPlainText() would turn into
  // ordinary ones.
  QString Raw(const char* box) const { return Box(box)->document()->toRawText(); }

  std::unique_ptr<ConverterDialog> dialog_;

 private slots:
  void init() { Open(); }
  void cleanup() { dialog_.reset(); }

  void TakesOnlyFreeSpace() {
    QComboBox* chooser = Chooser();
    QVERIFY(chooser != nullptr);
    QVERIFY(chooser->isVisible());
    for (const ControlSpec& spec : kControls) {
      const QString name =
          QString::fromUtf8(spec.name.data(), static_cast<qsizetype>(spec.name.size()));
      QWidget* control = dialog_->findChild<QWidget*>(name);
      QVERIFY(control != nullptr);
      QVERIFY2(!control->geometry().intersects(chooser->geometry()), qPrintable(name));
    }
    QVERIFY(dialog_->rect().contains(chooser->geometry()));
  }

  void ChrDollarIsTheDefault() {
    QCOMPARE(Chooser()->currentText(), QStringLiteral("chr$"));
    Box("IDC_UPPER_BOX")->setPlainText(QStringLiteral("ab"));
    Press("IDC_ENCODE_BUTTON");
    QCOMPARE(Raw("IDC_LOWER_BOX"), QStringLiteral("CHR$(97, 98)"));
    // No blank follows the comma here, and only code 72, "H", is expected back; the driver's
    // commands test expects "Hi" from "CHR$(72, 105)".
    Box("IDC_LOWER_BOX")->setPlainText(QStringLiteral("CHR$(72,105)"));
    Press("IDC_DECODE_BUTTON");
    QCOMPARE(Raw("IDC_UPPER_BOX"), QStringLiteral("H"));  // the core's rule, unchanged
  }

  void WritesAndReadsTheChosenNotation() {
    Choose(QStringLiteral("vb"));
    Box("IDC_UPPER_BOX")->setPlainText(QStringLiteral("h\u00e9"));
    Press("IDC_ENCODE_BUTTON");
    // U+00E9 is the single byte 233 in this code page; UTF-8 would have given the two codes 195
    // and 169.
    QCOMPARE(Raw("IDC_LOWER_BOX"), QStringLiteral("Chr(104) & Chr(233)"));  // Windows-1252 bytes
    Choose(QStringLiteral("js"));
    Press("IDC_ENCODE_BUTTON");
    QCOMPARE(Raw("IDC_LOWER_BOX"), QStringLiteral("String.fromCharCode(104, 233)"));
    // Emptied so that the text compared below can only come from the decode; the lower box still
    // holds the js notation.
    Box("IDC_UPPER_BOX")->clear();
    Press("IDC_DECODE_BUTTON");
    QCOMPARE(Raw("IDC_UPPER_BOX"), QStringLiteral("h\u00e9"));
  }

  void DetectsWhatDecodeReads() {
    Choose(QStringLiteral("detect"));
    // Both calls have to be read across the plus sign: 72 gives "H" and 105 gives "i".
    Box("IDC_LOWER_BOX")->setPlainText(QStringLiteral("CHR$(72) + CHR$(105)"));
    Press("IDC_DECODE_BUTTON");
    QCOMPARE(Raw("IDC_UPPER_BOX"), QStringLiteral("Hi"));
  }
};

}  // namespace glyphmill::qt

int main(int argc, char** argv) {
  // Has to precede the QApplication, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  glyphmill::qt::NotationChooserTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "notation_chooser_test.moc"
