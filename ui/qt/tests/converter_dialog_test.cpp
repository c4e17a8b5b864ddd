// The Linux converter dialog as a user meets it: real widgets on the
// offscreen platform, driven with mouse and key clicks.
#include "converter_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <string>

#include "box_document.h"
#include "dialog_units.h"
#include "failing_allocator.h"
#include "glyphmill/code_page.h"
#include "glyphmill/encode_text.h"
#include "message_box_catcher.h"

namespace glyphmill::qt {

// How a row presses its button.
enum class Press { kClick, kMnemonic, kSpace, kEnter };

}  // namespace glyphmill::qt

// Has to stand at global scope, because the macro specialises a template of Qt's global namespace;
// that is why the namespace closes above and opens again below. It lets Press travel in a
// QVariant, as addColumn<Press> and QFETCH(Press, ...) need.
Q_DECLARE_METATYPE(glyphmill::qt::Press)

namespace glyphmill::qt {
namespace {

// Object names, the key by which findChild finds each control. They have to match the names the
// dialog gives its children exactly, or the lookup yields null.
const QString kUpper = QStringLiteral("IDC_UPPER_BOX");
const QString kLower = QStringLiteral("IDC_LOWER_BOX");
const QString kEncode = QStringLiteral("IDC_ENCODE_BUTTON");
const QString kDecode = QStringLiteral("IDC_DECODE_BUTTON");
const QString kInfo = QStringLiteral("IDC_INFO_BUTTON");
const QString kExit = QStringLiteral("IDCANCEL");

// The notation of every byte from `first` to 255, built by hand.
QString NotationOfBytes(int first) {
  // Spelled out here rather than taken from the encoder, so that the expected value is independent
  // of the code under test. NotationOfBytes(253) gives "CHR$(253, 254, 255)".
  QStringList codes;
  for (int b = first; b < 256; ++b) codes << QString::number(b);
  return QStringLiteral("CHR$(") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

// Opens a real converter dialog for each test or data row, puts text in its boxes, presses its
// buttons and compares what the boxes, labels and message boxes then show. Open has to come first,
// since the other helpers reach into dialog_; cleanup destroys the dialog after each run. Commands
// that may raise a message box run inside CatchMessageBox, and those on long texts also wait for
// CommandFinished. A function named x_data supplies the rows for the test x.
class ConverterDialogTest : public QObject {
  Q_OBJECT

 private:
  // Builds the dialog for one code page and returns once its window is active. The wait matters
  // because focusWidget() and the mnemonic shortcuts depend on an active window.
  void Open(const char* code_page) {
    std::string error;
    std::optional<CodePage> page = CodePage::Open(code_page, error);
    QVERIFY2(page.has_value(), error.c_str());
    // The page is moved into the dialog, so the local optional must not be used after this line.
    dialog_ = std::make_unique<ConverterDialog>(std::move(*page));
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
  }
  BoxEdit* Box(const QString& name) const { return dialog_->findChild<BoxEdit*>(name); }
  QPushButton* Button(const QString& name) const { return dialog_->findChild<QPushButton*>(name); }
  // The box's text with its special characters intact. toPlainText() turns both U+2028 and U+2029
  // into "\n" and a no-break space into a blank, so a test that has to tell these apart compares
  // Raw instead.
  QString Raw(const QString& box) const { return Box(box)->BoxText(); }

  // Presses a conversion button and waits until the command has ended: a
  // big text converts on a thread of its own.
  void Convert(const QString& button) {
    // A short text is converted before the click returns, and then no signal is left to wait for.
    // Only while Busy() holds does the spy run the event loop, for up to 120 seconds, until the
    // command reports its end.
    QTest::mouseClick(Button(button), Qt::LeftButton);
    if (dialog_->Busy()) {
      QSignalSpy finished(dialog_.get(), &ConverterDialog::CommandFinished);
      QVERIFY(finished.wait(120'000));
    }
  }

  void PressButton(const QString& name, Press how) {
    QPushButton* button = Button(name);
    // The mnemonic is the letter after the ampersand: "E&xit" yields x. A label without an
    // ampersand would yield its first letter, since indexOf gives -1 and the 1 added makes it 0.
    const QChar mnemonic = button->text().at(button->text().indexOf(QLatin1Char('&')) + 1);
    switch (how) {
      case Press::kClick:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
      case Press::kMnemonic: {
        // A mnemonic presses its button after a short animation.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // The spy above has to exist before the key is sent, or a click that came at once would be
        // missed. Waiting here means the command has been started by the time PressButton returns.
        AltKey(mnemonic);
        QVERIFY(clicked.wait(2000));
        break;
      }
      case Press::kSpace:
        // Focus is given with the reason a Tab key would give, so the button is in the state a
        // keyboard user would have brought it to.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        break;
      case Press::kEnter:
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        break;
    }
  }

  // Through the window, as the platform delivers a key, so that shortcuts
  // such as the buttons' mnemonics see it.
  void AltKey(QChar letter) {
    // Qt's key codes for Latin letters equal the capitals' character codes, so the letter is
    // raised first: x becomes X, 0x58, which is Qt::Key_X.
    QTest::keyClick(dialog_->windowHandle(), static_cast<Qt::Key>(letter.toUpper().unicode()),
                    Qt::AltModifier);
  }

  std::unique_ptr<ConverterDialog> dialog_;

 private slots:
  // Qt Test calls this after each test function and each data row, also when a check failed and
  // the test returned early. No window is therefore left to hold the focus when the next Open
  // runs.
  void cleanup() { dialog_.reset(); }

  void startsCentredEmptyWithTheCaretInTheUpperBox() {
    Open("Windows-1252");
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Glyphmill"));
    QCOMPARE(Raw(kUpper), QString());
    QCOMPARE(Raw(kLower), QString());
    QCOMPARE(QApplication::focusWidget(), Box(kUpper));
    // The available geometry leaves out panels and docks, and frameGeometry() includes the window
    // frame. The two pixels of slack below absorb integer rounding of the centres and of the
    // position.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = dialog_->frameGeometry().center();
    QVERIFY(qAbs(centre.x() - screen.center().x()) <= 2);
    QVERIFY(qAbs(centre.y() - screen.center().y()) <= 2);
  }

  void canBeMinimisedButNotMaximisedOrResized() {
    Open("Windows-1252");
    const Qt::WindowFlags flags = dialog_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what fix the window: no size is left to drag it to.
    QCOMPARE(dialog_->minimumSize(), dialog_->maximumSize());
  }

  // With DejaVu Sans Condensed 8 pt at 96 dpi the base units are 6 x 13, as
  // with the Windows dialog's font; every rectangle below is the table's,
  // mapped by hand.
  void controlsStandWhereTheTableSays_data() {
    // The rectangles are pixels at base 6 x 13. For the upper box, at 4, 4 with size 180 x 40 in
    // dialog units, the left edge is 4 * 6 / 4 = 6, the top 4 * 13 / 8 = 6.5, rounded to 7, and
    // the bottom 44 * 13 / 8 = 71.5, rounded to 72, which leaves a height of 65.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("upper box") << kUpper << QString() << QRect(6, 7, 270, 65);
    QTest::newRow("encode, one unit lower")
        << kEncode << QStringLiteral("&Text to CHR$") << QRect(285, 8, 90, 23);
    QTest::newRow("lower box") << kLower << QString() << QRect(6, 81, 270, 65);
    QTest::newRow("decode") << kDecode << QStringLiteral("&CHR$ to Text") << QRect(285, 81, 90, 23);
    QTest::newRow("info") << kInfo << QStringLiteral("&Info") << QRect(285, 124, 45, 22);
    QTest::newRow("exit, touching info")
        << kExit << QStringLiteral("E&xit") << QRect(330, 124, 45, 22);
  }
  void controlsStandWhereTheTableSays() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    Open("Windows-1252");
    const DialogBaseUnits base = BaseUnitsOf(dialog_->font());
    // Pixel positions follow from the font's base units, so the numbers hold only for this font at
    // this size. On a machine that draws with another the row is skipped rather than failed.
    if (base.width != 6 || base.height != 13 ||
        QFontInfo(dialog_->font()).family() != kLinuxDialogFontFace) {
      QSKIP("DejaVu Sans Condensed 8 pt at 96 dpi is not what this machine draws with");
    }
    QCOMPARE(dialog_->size(), QSize(383, 153));
    QWidget* control = dialog_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    // The text column counts for buttons only; the two boxes fail this cast and their empty text
    // is not compared. No button may be the default one, or Enter pressed elsewhere in the dialog
    // could trigger it.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), text);
      QVERIFY(!button->isDefault());
    }
  }

  void showsTheCodePageBetweenTheButtons() {
    Open("ISO-8859-15");
    auto* label = dialog_->findChild<QLabel*>(QStringLiteral("codePageLabel"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("ISO-8859-15"));
    // Compared with the neighbouring buttons rather than with fixed pixels, so this check holds
    // for any font. QRect::bottom() is the last row inside the rectangle, top + height - 1.
    QVERIFY(label->geometry().top() >= Button(kDecode)->geometry().bottom());
    QVERIFY(label->geometry().bottom() < Button(kInfo)->geometry().top());
  }

  // One decode after another: the note between the boxes follows the last
  // one, and an encode takes it away.
  void decodeNoteFollowsTheLastDecode() {
    Open("Windows-1252");
    auto* note = dialog_->findChild<QLabel*>(QStringLiteral("decodeNoteLabel"));
    QVERIFY(note != nullptr);
    QVERIFY(note->geometry().top() >= Box(kUpper)->geometry().bottom());
    QVERIFY(note->geometry().bottom() < Box(kLower)->geometry().top());
    QVERIFY(note->isHidden());

    // "CHR$(72" fills columns 1 to 7, so the ignored part starts at 1:8. Without a blank the comma
    // does not separate, and ",105" is left over behind the number 72.
    const QString blank_after_comma = QStringLiteral(
        "1:8: ignored after the number 72: \",105\"; hint: put a blank after each "
        "comma: only \", \" separates two codes");
    // Too long to decode at once: the decode runs in the background.
    const QString many = QStringLiteral("97, ").repeated(70'000) + QStringLiteral("98)");
    // The steps share one dialog and their order matters: each starts from the note the one before
    // left. The encode follows a decode that showed a note, and the two long decodes first bring a
    // note up and then clear it, so the background path is checked both ways.
    const struct {
      QString lower;
      QString button;
      QString note;  // the whole line, shown in its tooltip; empty when hidden
    } steps[] = {
        {QStringLiteral("CHR$(72,105)"), kDecode, blank_after_comma},
        {QStringLiteral("CHR$(72, 105)"), kDecode, QString()},
        {QStringLiteral("chr$(72, 105)"), kDecode,
         QStringLiteral("1:1: no number in \"chr72\": gives 9 (TAB); hint: write CHR$ in "
                        "capitals: only upper-case C, H and R are dropped")},
        {QStringLiteral("CHR$(65) + CHR$(66)"), kEncode, QString()},
        {QStringLiteral("CHR$(72,105), ") + many, kDecode, blank_after_comma},
        {QStringLiteral("CHR$(") + many, kDecode, QString()},
    };
    for (const auto& step : steps) {
      // Loaded as a ready document because the long steps hold about 280,000 characters in one
      // line, which setPlainText would leave the box to lay out in one piece.
      Box(kLower)->ShowDocument(MakeBoxDocument(step.lower));
      // A note is no error: the decode still goes through, so a message box in any step fails the
      // test.
      const CaughtMessageBox message = CatchMessageBox([&] { Convert(step.button); });
      QVERIFY2(!message.appeared, qPrintable(message.text));
      QCOMPARE(note->isVisible(), !step.note.isEmpty());
      QCOMPARE(note->toolTip(), step.note);
      if (!step.note.isEmpty()) {
        // The line fits its place, cut short where it must be.
        QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->width());
        // A shortened note ends in a character that is not part of the full line, so the last
        // character is dropped before comparing. A note shown whole passes as well, being one
        // character short of itself.
        QVERIFY(step.note.startsWith(note->text().chopped(1)));
      }
    }
  }

  // Each row gives both boxes before and after one button press. The box that serves as the source
  // is listed again afterwards, since a command must leave it as it was.
  void commands_data() {
    QTest::addColumn<QString>("code_page");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QString>("upper_after");  // as the box shows it (toPlainText)
    QTest::addColumn<QString>("lower_after");
    const QString cp1252 = QStringLiteral("Windows-1252");
    QTest::newRow("click encodes") << cp1252 << "abc"
                                   << "old" << kEncode << Press::kClick << "abc"
                                   << "CHR$(97, 98, 99)";
    QTest::newRow("Alt+T encodes") << cp1252 << "Hi"
                                   << "" << kEncode << Press::kMnemonic << "Hi"
                                   << "CHR$(72, 105)";
    QTest::newRow("Space on the focused button encodes") << cp1252 << "a"
                                                         << "" << kEncode << Press::kSpace << "a"
                                                         << "CHR$(97)";
    QTest::newRow("Enter on the focused button encodes") << cp1252 << "a"
                                                         << "" << kEncode << Press::kEnter << "a"
                                                         << "CHR$(97)";
    // Nothing to encode gives an empty lower box, not "CHR$()", and the old text there must go.
    QTest::newRow("empty upper box empties the lower") << cp1252 << ""
                                                       << "old" << kEncode << Press::kClick << ""
                                                       << "";
    QTest::newRow("line break encodes as CR LF") << cp1252 << "a\nb"
                                                 << "" << kEncode << Press::kClick << "a\nb"
                                                 << "CHR$(97, 13, 10, 98)";
    // The expected upper text ends in a plain blank because toPlainText() shows a no-break space
    // as one. The code 160 in the lower box proves that the box itself still held U+00A0.
    QTest::newRow("Windows-1252 letters")
        << cp1252 << QStringLiteral("é€\u00a0") << "" << kEncode << Press::kClick
        << QStringLiteral("é€ ") << "CHR$(233, 128, 160)";
    // One character can give several codes: two for é, three for 中 and four for 😀, nine in all.
    QTest::newRow("UTF-8 letters")
        << "UTF-8" << QStringLiteral("é中😀") << "" << kEncode << Press::kClick
        << QStringLiteral("é中😀") << "CHR$(195, 169, 228, 184, 173, 240, 159, 152, 128)";
    QTest::newRow("Alt+C decodes") << cp1252 << "old"
                                   << "CHR$(72, 105)" << kDecode << Press::kMnemonic << "Hi"
                                   << "CHR$(72, 105)";
    QTest::newRow("empty lower box empties the upper") << cp1252 << "old"
                                                       << "" << kDecode << Press::kClick << ""
                                                       << "";
    QTest::newRow("only CHR$() empties the upper") << cp1252 << "old"
                                                   << "CHR$()" << kDecode << Press::kClick << ""
                                                   << "CHR$()";
    // Codes 1 and 8 both become TAB, so they are lost in the upper box. The lower box keeps the
    // notation as typed; a decode does not rewrite it.
    QTest::newRow("codes below 9 decode as TAB")
        << cp1252 << ""
        << "CHR$(1, 8, 9)" << kDecode << Press::kClick << "\t\t\t"
        << "CHR$(1, 8, 9)";
    QTest::newRow("CR LF decodes as a line break")
        << cp1252 << ""
        << "CHR$(97, 13, 10, 98)" << kDecode << Press::kClick << "a\nb"
        << "CHR$(97, 13, 10, 98)";
    QTest::newRow("UTF-8 decodes") << "UTF-8"
                                   << ""
                                   << "CHR$(195, 169, 226, 130, 172)" << kDecode << Press::kClick
                                   << QStringLiteral("é€") << "CHR$(195, 169, 226, 130, 172)";
    // The same codes would be other letters in Windows-1252, so this row shows that the chosen
    // code page is the one used: 207, 240 and 232 are П, р and и.
    QTest::newRow("Windows-1251 decodes") << "Windows-1251"
                                          << ""
                                          << "CHR$(207, 240, 232)" << kDecode << Press::kClick
                                          << QStringLiteral("При") << "CHR$(207, 240, 232)";
  }
  void commands() {
    QFETCH(QString, code_page);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, button);
    QFETCH(Press, press);
    QFETCH(QString, upper_after);
    QFETCH(QString, lower_after);
    Open(code_page.toLatin1().constData());
    Box(kUpper)->setPlainText(upper);
    Box(kLower)->setPlainText(lower);
    // The press runs inside the catcher so that an unexpected message box shows up as a failure
    // carrying its text. The row's texts are short, so the command is over once the press returns.
    const CaughtMessageBox message = CatchMessageBox([&] { PressButton(button, press); });
    QVERIFY2(!message.appeared, qPrintable(message.text));
    QCOMPARE(Box(kUpper)->toPlainText(), upper_after);
    QCOMPARE(Box(kLower)->toPlainText(), lower_after);
  }

  void boxesOfferCopyAndPasteInTheirOwnMenu() {
    Open("Windows-1252");
    for (const QString& name : {kUpper, kLower}) {
      // With the default policy the box answers a right click with the standard menu of its own,
      // which is the menu built and examined below.
      QCOMPARE(Box(name)->contextMenuPolicy(), Qt::DefaultContextMenu);
      // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
      const std::unique_ptr<QMenu> menu(Box(name)->createStandardContextMenu());
      QStringList texts;
      for (const QAction* action : menu->actions()) {
        // Qt puts the shortcut after a tab in the action's text, so "&Copy\tCtrl+C" is cut to
        // "&Copy".
        texts << action->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
      }
      QVERIFY2(texts.contains(QStringLiteral("&Copy")) && texts.contains(QStringLiteral("&Paste")),
               qPrintable(texts.join(QLatin1Char(' '))));
    }
  }

  void encodeThenDecodeGivesTheTextBackAndRepeatsAlike() {
    Open("Windows-1252");
    const QString text = QStringLiteral("Line one\tö\nline two €");
    Box(kUpper)->setPlainText(text);
    QTest::mouseClick(Button(kEncode), Qt::LeftButton);
    const QString notation = Box(kLower)->toPlainText();
    // A second encode of the same text has to replace the notation with an equal one, not add to
    // it or read the lower box.
    QTest::mouseClick(Button(kEncode), Qt::LeftButton);
    QCOMPARE(Box(kLower)->toPlainText(), notation);
    // Emptied first, so that the text compared at the end can only have come from the decode.
    Box(kUpper)->clear();
    QTest::mouseClick(Button(kDecode), Qt::LeftButton);
    QCOMPARE(Box(kUpper)->toPlainText(), text);
  }

  // Every byte 9..255 shows as a character and comes back as the same byte,
  // alone and all together; the unassigned Windows-1252 bytes among them.
  void everyByteRoundTripsInTheDefaultCodePage() {
    Open(kDefaultCodePage.data());
    // Starts at 9 because lower codes decode as TAB and would come back as 9 instead of
    // themselves.
    for (int b = 9; b < 256; ++b) {
      const QString notation = QStringLiteral("CHR$(%1)").arg(b);
      Box(kLower)->setPlainText(notation);
      QTest::mouseClick(Button(kDecode), Qt::LeftButton);
      QVERIFY2(!Raw(kUpper).isEmpty(), qPrintable(notation));
      // Without this the old notation would still stand in the lower box, and an encode that did
      // nothing would pass.
      Box(kLower)->clear();
      QTest::mouseClick(Button(kEncode), Qt::LeftButton);
      QCOMPARE(Box(kLower)->toPlainText(), notation);
    }
    // In ascending order 13 is followed by 14, never by 10, so no CR LF pair arises and each
    // control byte has to survive on its own between its neighbours.
    Box(kLower)->setPlainText(NotationOfBytes(9));
    QTest::mouseClick(Button(kDecode), Qt::LeftButton);
    Box(kLower)->clear();
    QTest::mouseClick(Button(kEncode), Qt::LeftButton);
    QCOMPARE(Box(kLower)->toPlainText(), NotationOfBytes(9));
  }

  // The box stores a line end as U+2029, which leaves U+2028 free for a lone LF and the control
  // pictures for the other controls. Because each has a character of its own, an encode can tell
  // them apart again.
  void bytesTheBoxCannotHoldAsThemselvesShowDistinctly_data() {
    QTest::addColumn<QString>("notation");
    QTest::addColumn<QString>("raw");  // what the upper box holds
    QTest::newRow("CR LF is a line end") << "CHR$(97, 13, 10, 98)" << QStringLiteral("a\u2029b");
    QTest::newRow("lone LF is a line separator")
        << "CHR$(97, 10, 98)" << QStringLiteral("a\u2028b");
    QTest::newRow("lone CR is the CR symbol") << "CHR$(97, 13, 98)" << QStringLiteral("a\u240Db");
    // Only CR followed by LF makes a line end; in the reverse order each byte is shown by itself.
    QTest::newRow("LF CR") << "CHR$(10, 13)" << QStringLiteral("\u2028\u240D");
    QTest::newRow("TAB stays") << "CHR$(9)" << QStringLiteral("\t");
    // The picture is U+2400 plus the code: 27 is 0x1B and gives U+241B. 127 lies outside that run
    // and has its own picture, U+2421.
    QTest::newRow("other controls are their pictures")
        << "CHR$(11, 12, 27, 31, 127)" << QStringLiteral("\u240B\u240C\u241B\u241F\u2421");
    QTest::newRow("unassigned 129 is U+0081") << "CHR$(129)" << QStringLiteral("\u0081");
    QTest::newRow("no-break space stays") << "CHR$(160)" << QStringLiteral("\u00A0");
  }
  void bytesTheBoxCannotHoldAsThemselvesShowDistinctly() {
    QFETCH(QString, notation);
    QFETCH(QString, raw);
    Open("Windows-1252");
    Box(kLower)->setPlainText(notation);
    QTest::mouseClick(Button(kDecode), Qt::LeftButton);
    // Compared raw, since toPlainText() would show a line end and a lone LF alike as "\n".
    QCOMPARE(Raw(kUpper), raw);
  }

  // The message column leaves out the common ending, a full stop and the sentence about both boxes
  // keeping their texts, which refusals() appends. Lines, columns and codes are counted from 1.
  void refusals_data() {
    QTest::addColumn<QString>("code_page");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("CJK in Windows-1252")
        << "Windows-1252" << QStringLiteral("ab\nc中") << "keep" << kEncode
        << "Upper box, line 2, column 2: character U+4E2D cannot be written in Windows-1252";
    QTest::newRow("euro in ISO-8859-1")
        << "ISO-8859-1" << QStringLiteral("1 €") << "keep" << kEncode
        << "Upper box, line 1, column 3: character U+20AC cannot be written in ISO-8859-1";
    // The notation itself is well formed, but the whole lower box has to be writable in the code
    // page. "CHR$(97)" takes eight columns, which puts the stray character in column 9.
    QTest::newRow("lower box beyond the code page")
        << "Windows-1252"
        << "keep" << QStringLiteral("CHR$(97)中") << kDecode
        << "Lower box, line 1, column 9: character U+4E2D cannot be written in Windows-1252";
    // 195 opens a two-byte character in UTF-8, and 97 cannot continue it, so the blame falls on
    // code 1 and not on code 2.
    QTest::newRow("lone 195 in UTF-8")
        << "UTF-8"
        << "keep"
        << "CHR$(195, 97)" << kDecode
        << "Code 1 of the lower box: byte 195 (0xC3) is not valid in UTF-8";
    // 226 announces three bytes but only 130 follows before the text ends. The position is that of
    // the opening byte, code 2, after the complete character 97.
    QTest::newRow("UTF-8 text ending inside a character")
        << "UTF-8"
        << "keep"
        << "CHR$(97, 226, 130)" << kDecode
        << "Code 2 of the lower box: byte 226 (0xE2) starts a character of UTF-8 that the text "
           "does not complete";
    // The bytes 226, 128, 168 are valid UTF-8 for U+2028, but the box uses that character for a
    // lone LF. Shown as itself it would later encode as 10, so the decode is refused. The rows for
    // U+240D and U+241B rest on the same rule.
    QTest::newRow("line separator itself in UTF-8")
        << "UTF-8"
        << "keep"
        << "CHR$(97, 13, 10, 98, 226, 128, 168)" << kDecode
        << "The text for the upper box, line 2, column 2: character U+2028 cannot be shown in a "
           "box as itself";
    QTest::newRow("CR symbol itself in UTF-8")
        << "UTF-8"
        << "keep"
        << "CHR$(226, 144, 141)" << kDecode
        << "The text for the upper box, line 1, column 1: character U+240D cannot be shown in a "
           "box as itself";
    QTest::newRow("escape picture itself in UTF-8")
        << "UTF-8"
        << "keep"
        << "CHR$(97, 226, 144, 155)" << kDecode
        << "The text for the upper box, line 1, column 2: character U+241B cannot be shown in a "
           "box as itself";
    // In CP1258 code 204 is a combining grave accent. Joined with the a of 97 it becomes à, which
    // no longer encodes to 97, so the decode is refused because an encode could not undo it.
    QTest::newRow("composing CP1258")
        << "CP1258"
        << "keep"
        << "CHR$(97, 204)" << kDecode
        << "Code 1 of the lower box: byte 97 (0x61) does not come back as itself "
           "through CP1258 text";
    QTest::newRow("half a surrogate pair")
        << "UTF-8" << QStringLiteral("ab") + QChar(0xD800) << "keep" << kEncode
        << "Upper box, line 1, column 3: a broken character (half of a UTF-16 surrogate pair) "
           "cannot be converted";
  }
  void refusals() {
    QFETCH(QString, code_page);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, button);
    QFETCH(QString, message);
    Open(code_page.toLatin1().constData());
    Box(kUpper)->setPlainText(upper);
    Box(kLower)->setPlainText(lower);
    // Taken from the boxes rather than from the row, because the raw text differs from what was
    // set: the "\n" of the first row is held as U+2029.
    const QString upper_before = Raw(kUpper);
    const QString lower_before = Raw(kLower);
    const CaughtMessageBox caught =
        CatchMessageBox([&] { QTest::mouseClick(Button(button), Qt::LeftButton); });
    QVERIFY(caught.appeared);
    QCOMPARE(caught.icon, QMessageBox::Warning);
    QCOMPARE(caught.text, message + QStringLiteral(".\n\nBoth boxes keep their texts."));
    QCOMPARE(Raw(kUpper), upper_before);
    QCOMPARE(Raw(kLower), lower_before);
  }

  // Each line has 36 characters and a break. Its notation takes 10 * 4 + 3 * 4 + 23 * 5 + 8 = 175
  // characters, so 40,000 lines need 7,000,000, well above the 4 MiB given to the failing
  // allocator.
  void outOfMemoryKeepsBothBoxes() {
    Open("Windows-1252");
    // Many short lines: one long line would take the box minutes to lay out.
    const QString big =
        QString(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz\n")).repeated(40'000);
    Box(kUpper)->setPlainText(big);
    Box(kLower)->setPlainText(QStringLiteral("keep"));
    // Declared outside the block so that it outlives the failing allocator. The checks, which copy
    // the big text again, must run after that object is gone.
    CaughtMessageBox caught;
    {
      // The conversion runs on a worker thread.
      const testing::FailAllocationsFrom fail(
          4 << 20, 0, testing::FailingThreads::kEveryThread);  // the notation needs 7 MB
      caught = CatchMessageBox([&] { Convert(kEncode); });
    }
    QVERIFY(caught.appeared);
    QCOMPARE(
        caught.text,
        QStringLiteral(
            "There is not enough memory for this conversion.\n\nBoth boxes keep their texts."));
    QCOMPARE(Box(kUpper)->toPlainText(), big);
    QCOMPARE(Raw(kLower), QStringLiteral("keep"));
  }

  // Megabytes of text in one long line each way, converted in the background,
  // the notation one line of the lower box held in short blocks; the codes
  // are written by hand from the bytes.
  void bigTextsConvertExactlyBothWays_data() {
    // The bytes are generated in the test from these columns, as rows of several megabytes would
    // be unwieldy as data.
    QTest::addColumn<QString>("code_page");
    QTest::addColumn<int>("mib");
    QTest::addColumn<bool>("random");  // else every byte 9..255 in turn
    QTest::newRow("Windows-1252, random bytes, its unassigned ones among them")
        << "Windows-1252" << 3 << true;
    QTest::newRow("ISO-8859-15, every byte in turn") << "ISO-8859-15" << 1 << false;
  }
  void bigTextsConvertExactlyBothWays() {
    QFETCH(QString, code_page);
    QFETCH(int, mib);
    QFETCH(bool, random);
    Open(code_page.toLatin1().constData());
    std::string bytes(static_cast<std::size_t>(mib) << 20, '\0');
    QStringList codes;
    // A fixed start value makes the "random" bytes the same in every run, so a failure can be
    // repeated.
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      // 247 is the count of values from 9 to 255, so the remainder 0 to 246 lands exactly in that
      // range: i = 0 gives 9, 246 gives 255 and 247 gives 9 again. The shift drops the low bits,
      // which repeat quickly in a generator of this kind.
      const int code = 9 + static_cast<int>(random ? (state >> 8) % 247 : i % 247);
      bytes[i] = static_cast<char>(code);
      codes << QString::number(code);
    }
    const QString notation = QStringLiteral("CHR$(") + codes.join(QStringLiteral(", ")) + ')';
    // Frees a list of up to 3,145,728 strings before the dialog needs memory for its own copies.
    codes.clear();
    std::string error;
    std::string utf8;
    CodePageFailure failure;
    QString text;
    // The text for the upper box is made with the code page directly, without the dialog. It goes
    // through Utf8ToBoxText because the box holds some bytes as other characters, and the raw
    // contents are compared with it later.
    QVERIFY(CodePage::Open(code_page.toStdString(), error)->ToText(bytes, utf8, failure));
    QVERIFY(Utf8ToBoxText(utf8, text, failure));

    Box(kUpper)->ShowDocument(MakeBoxDocument(text));
    Box(kLower)->ShowDocument(MakeBoxDocument(QStringLiteral("old")));
    // Clicked directly and not through Convert, which would return only after the command had
    // ended and leave nothing to observe in between.
    QTest::mouseClick(Button(kEncode), Qt::LeftButton);
    // While it runs the window takes no edit and no second command, and both
    // boxes keep their texts.
    QVERIFY(dialog_->Busy());
    QVERIFY(Box(kUpper)->isReadOnly() && Box(kLower)->isReadOnly());
    // If this second command were accepted, it would decode "old" into the upper box or queue up
    // behind the encode. The lower box must still read "old" while the encode is running.
    QTest::mouseClick(Button(kDecode), Qt::LeftButton);
    QCOMPARE(Raw(kLower), QStringLiteral("old"));
    // The wait itself runs inside the catcher, because a message box would come up only when the
    // background command ends.
    CaughtMessageBox caught = CatchMessageBox([&] {
      QSignalSpy finished(dialog_.get(), &ConverterDialog::CommandFinished);
      QVERIFY(finished.wait(120'000));
    });
    QVERIFY(!Box(kUpper)->isReadOnly() && !Box(kLower)->isReadOnly());
    // A null override cursor means each busy cursor that was set has also been taken back.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!dialog_->findChild<QProgressBar*>(QStringLiteral("commandProgress"))->isVisible());
    QVERIFY2(!caught.appeared, qPrintable(caught.text));
    QVERIFY(Raw(kLower) == notation);  // QCOMPARE would print megabytes
    for (QTextBlock b = Box(kLower)->document()->begin(); b.isValid(); b = b.next()) {
      // A block's length counts its separator too, so one is taken off to get the characters in
      // it.
      QVERIFY(b.length() - 1 <= kBoxBlockLength);  // each a short piece of the one line
    }

    Box(kUpper)->clear();
    caught = CatchMessageBox([&] { Convert(kDecode); });
    QVERIFY2(!caught.appeared, qPrintable(caught.text));
    QVERIFY(Raw(kUpper) == text);
  }

  // A paste too big to lay in at once goes in the background like a command;
  // it replaces the selection and leaves the caret after it, or is refused.
  void bigPastesGoInTheBackground_data() {
    // The clipboard line holds no-break spaces, which would show up as blanks if the paste went
    // through a plain-text conversion. The pasted CR LF has to become a single paragraph
    // separator.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("box");      // afterwards, with "x" typed at the caret
    QTest::addColumn<QString>("message");  // of a refusal
    const QString line = QStringLiteral("97, \u00A0").repeated(60'000);  // 300 000 characters
    QTest::newRow("two lines into the selection")
        << line + QStringLiteral("\r\n") + line
        << QStringLiteral("<") + line + QChar::ParagraphSeparator + line + QStringLiteral("x>")
        << QString();
    QTest::newRow("refused: a line separator on line 2")
        << line + QStringLiteral("\r\nab\u2028") << QStringLiteral("<sel>")
        << "The text to insert, line 2, column 3: character U+2028 cannot be shown in a box as "
           "itself.\n\nBoth boxes keep their texts.";
  }
  void bigPastesGoInTheBackground() {
    QFETCH(QString, clipboard);
    QFETCH(QString, box);
    QFETCH(QString, message);
    Open("Windows-1252");
    Box(kUpper)->ShowDocument(MakeBoxDocument(QStringLiteral("<sel>")));
    QTextCursor selection = Box(kUpper)->textCursor();
    // Positions 1 to 4 select "sel" and leave the angle brackets outside, so the result shows that
    // exactly the selection was replaced.
    selection.setPosition(1);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    Box(kUpper)->setTextCursor(selection);
    QApplication::clipboard()->setText(clipboard);
    Box(kUpper)->paste();
    QVERIFY(dialog_->Busy());
    // paste() returns with the work still under way, and until it is done the box keeps its old
    // text.
    QCOMPARE(Raw(kUpper), QStringLiteral("<sel>"));
    const CaughtMessageBox caught = CatchMessageBox([&] {
      QSignalSpy finished(dialog_.get(), &ConverterDialog::CommandFinished);
      QVERIFY(finished.wait(120'000));
    });
    // One comparison serves both rows: a paste that succeeds has an empty message column, and no
    // caught box gives an empty string.
    QCOMPARE(caught.appeared ? caught.text : QString(), message);
    // The typed x marks the caret, which must be behind the pasted text and before ">". After a
    // refusal nothing is typed, since "sel" may still be selected and the x would replace it.
    if (!caught.appeared) QTest::keyClicks(Box(kUpper), QStringLiteral("x"));
    QVERIFY(Raw(kUpper) == box);  // QCOMPARE would print megabytes
  }

  // Closing the window while a command runs waits for it and ends cleanly.
  void closingWhileBusyEndsOnceTheCommandHas() {
    Open("Windows-1252");
    // Long enough to be converted in the background, as the Busy() check confirms; with a short
    // text there would be nothing to interrupt.
    Box(kUpper)->ShowDocument(MakeBoxDocument(QString(300'000, u'x')));
    QTest::mouseClick(Button(kEncode), Qt::LeftButton);
    QVERIFY(dialog_->Busy());
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_Escape);
    QVERIFY(!dialog_->isVisible());
    // Destroyed here rather than left to cleanup(), so that taking the dialog down right after an
    // early close belongs to this test.
    dialog_.reset();
  }

  void typingRunsNoCommandAndEnterStartsALine() {
    Open("Windows-1252");
    // The viewport is the child widget that receives a text box's mouse events, so the click goes
    // there to set the focus as a user would.
    QTest::mouseClick(Box(kUpper)->viewport(), Qt::LeftButton);
    QTest::keyClicks(Box(kUpper), QStringLiteral("CHR$(97)"));
    QTest::keyClick(Box(kUpper), Qt::Key_Return);
    QTest::keyClicks(Box(kUpper), QStringLiteral("x"));
    QTest::mouseClick(Box(kLower)->viewport(), Qt::LeftButton);
    QTest::keyClicks(Box(kLower), QStringLiteral("CHR$(98)"));
    // The keypad's Enter is a key of its own in Qt; like Return above, it has to start a line and
    // not press a button.
    QTest::keyClick(Box(kLower), Qt::Key_Enter);
    QCOMPARE(Box(kUpper)->toPlainText(), QStringLiteral("CHR$(97)\nx"));
    QCOMPARE(Box(kLower)->toPlainText(), QStringLiteral("CHR$(98)\n"));
  }

  // Each order ends by coming round to the encode button, which shows that the cycle closes and
  // passes over both boxes. From a box, Tab leaves for the button that follows it instead of
  // typing a TAB.
  void tabCyclesOverTheButtonsOnly_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Tab from the upper box")
        << kUpper << false << QStringList{kEncode, kDecode, kInfo, kExit, kEncode};
    QTest::newRow("Tab from the lower box")
        << kLower << false << QStringList{kDecode, kInfo, kExit, kEncode};
    QTest::newRow("Shift+Tab from encode")
        << kEncode << true << QStringList{kExit, kInfo, kDecode, kEncode};
  }
  void tabCyclesOverTheButtonsOnly() {
    QFETCH(QString, start);
    QFETCH(bool, backwards);
    QFETCH(QStringList, order);
    Open("Windows-1252");
    QWidget* first = dialog_->findChild<QWidget*>(start);
    if (auto* box = qobject_cast<QPlainTextEdit*>(first)) {
      QTest::mouseClick(box->viewport(), Qt::LeftButton);
    } else {
      first->setFocus(Qt::TabFocusReason);
    }
    QCOMPARE(QApplication::focusWidget(), first);
    for (const QString& next : order) {
      // Sent to whichever widget holds the focus now, so each step goes on from where the last one
      // landed.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                      backwards ? Qt::ShiftModifier : Qt::NoModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
  }

  void ends_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit clicked") << "click";
    QTest::newRow("Alt+X") << "alt+x";
    QTest::newRow("Escape in a box") << "escape in box";
    QTest::newRow("Escape on a button") << "escape on button";
    QTest::newRow("window closed") << "close";
  }
  // Exactly one of the conditions matches in each row. Whatever the way out, the dialog has to be
  // hidden when the call returns, with no question asked in between.
  void ends() {
    QFETCH(QString, how);
    Open("Windows-1252");
    if (how == "click") QTest::mouseClick(Button(kExit), Qt::LeftButton);
    if (how == "alt+x") PressButton(kExit, Press::kMnemonic);
    // The key is delivered to the box, which has to let it through to the dialog instead of
    // swallowing it.
    if (how == "escape in box") QTest::keyClick(Box(kUpper), Qt::Key_Escape);
    if (how == "escape on button") {
      Button(kInfo)->setFocus(Qt::TabFocusReason);
      QTest::keyClick(Button(kInfo), Qt::Key_Escape);
    }
    if (how == "close") QVERIFY(dialog_->close());
    QVERIFY(!dialog_->isVisible());
  }

  void informationBoxShowsTheFourLines_data() {
    QTest::addColumn<Press>("press");
    QTest::newRow("click") << Press::kClick;
    QTest::newRow("Alt+I") << Press::kMnemonic;
  }
  // Besides the wording, this pins down that the box is modal, belongs to the dialog and has OK as
  // its single button. Both texts and the dialog itself must still be there afterwards.
  void informationBoxShowsTheFourLines() {
    QFETCH(Press, press);
    Open("Windows-1252");
    Box(kUpper)->setPlainText(QStringLiteral("up"));
    Box(kLower)->setPlainText(QStringLiteral("down"));
    const CaughtMessageBox caught = CatchMessageBox([&] { PressButton(kInfo, press); });
    QVERIFY(caught.appeared);
    QCOMPARE(caught.title, QStringLiteral("Information"));
    QCOMPARE(caught.text,
             QStringLiteral("Text in upper textbox can be converted to CHR$(..) in lower,\n"
                            "ready for copying. Lower textbox can convert from CHR$(..)\n"
                            "to text in upper. Use right-click menu in textboxes to copy, etc.\n"
                            "\n"
                            "That's all, folks..  :-)"));
    QCOMPARE(caught.icon, QMessageBox::Information);
    QCOMPARE(caught.button_count, 1);
    QVERIFY(caught.ok_button);
    QVERIFY(caught.modal);
    QCOMPARE(caught.owner, dialog_.get());
    QCOMPARE(Raw(kUpper), QStringLiteral("up"));
    QCOMPARE(Raw(kLower), QStringLiteral("down"));
    QVERIFY(dialog_->isVisible());
  }
};

}  // namespace glyphmill::qt

int main(int argc, char** argv) {
  // Has to precede the QApplication, whose constructor picks the platform plugin. Setting it here,
  // in a main of its own, lets the tests run without a display and overrides a value from the
  // environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  glyphmill::qt::ConverterDialogTest test;
  // qExec returns the number of failed tests, so the process exits with 0 only when none failed.
  return QTest::qExec(&test, argc, argv);
}

#include "converter_dialog_test.moc"
