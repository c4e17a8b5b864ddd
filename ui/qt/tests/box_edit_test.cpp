// One dialog box on its own: what copy, cut and paste carry, how a long line
// is held, and the keys where its blocks join.
#include "box_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "box_document.h"

namespace glyphmill::qt {
namespace {

// Counts the paint events of a widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class BoxEditTest : public QObject {
  Q_OBJECT

 private:
  void OpenBox() {
    box_ = std::make_unique<BoxEdit>();
    box_->resize(270, 65);
    box_->show();
    QVERIFY(QTest::qWaitForWindowActive(box_.get()));
    box_->setFocus();
    QTRY_VERIFY(box_->hasFocus());
  }

  std::unique_ptr<BoxEdit> box_;

 private slots:
  void cleanup() { box_.reset(); }

  // What the box holds (as a decode leaves it) and what the clipboard
  // carries for it: the characters the bytes stand for.
  void clipboardCarriesTheBoxsCharacters_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("no-break space") << QStringLiteral("A\u00A0B") << QStringLiteral("A\u00A0B");
    QTest::newRow("unassigned Windows-1252 bytes")
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D")
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("line end is CR LF") << QStringLiteral("a\u2029b") << QStringLiteral("a\r\nb");
    QTest::newRow("lone LF marker") << QStringLiteral("a\u2028b") << QStringLiteral("a\nb");
    QTest::newRow("lone CR marker") << QStringLiteral("a\u240Db") << QStringLiteral("a\rb");
    QTest::newRow("LF then CR stay two")
        << QStringLiteral("\u2028\u240D") << QStringLiteral("\n\r");
    QTest::newRow("TAB") << QStringLiteral("\t") << QStringLiteral("\t");
    QTest::newRow("control pictures")
        << QStringLiteral("\u240B\u241B\u2421") << QStringLiteral("\x0B\x1B\x7F");
  }
  void clipboardCarriesTheBoxsCharacters() {
    QFETCH(QString, raw);
    QFETCH(QString, clipboard);
    OpenBox();
    box_->ShowDocument(MakeBoxDocument(raw));
    box_->selectAll();
    box_->copy();
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    box_->cut();
    QCOMPARE(box_->BoxText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    box_->ShowDocument(MakeBoxDocument(QStringLiteral("<>")));
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(1);
    box_->setTextCursor(cursor);
    box_->paste();
    QCOMPARE(box_->BoxText(), QLatin1Char('<') + raw + QLatin1Char('>'));
  }

  void pasteRefusesWhatTheBoxCannotHoldAsItself_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line separator")
        << QStringLiteral("ab\r\nc\u2028")
        << "The text to insert, line 2, column 2: character U+2028 cannot be shown in a box as "
           "itself";
    QTest::newRow("CR picture")
        << QStringLiteral("\u240D")
        << "The text to insert, line 1, column 1: character U+240D cannot be shown in a box as "
           "itself";
  }
  void pasteRefusesWhatTheBoxCannotHoldAsItself() {
    QFETCH(QString, clipboard);
    QFETCH(QString, reason);
    OpenBox();
    box_->ShowDocument(MakeBoxDocument(QStringLiteral("keep")));
    QSignalSpy refused(box_.get(), &BoxEdit::InsertRefused);
    QApplication::clipboard()->setText(clipboard);
    box_->paste();
    QCOMPARE(box_->BoxText(), QStringLiteral("keep"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), reason);
  }

  // A long line is held as blocks, so that a caret blink or a keystroke
  // lays out one block, not the whole line: with one block of ten million
  // characters each blink stalled the window for a second. The caret still
  // blinks, and the box reads and copies as the one line.
  void longLinesAreHeldInShortBlocks() {
    OpenBox();
    const QString line = QStringLiteral("97, ").repeated(250'000);
    QApplication::clipboard()->setText(line + QStringLiteral("\r\n") + line);
    box_->paste();
    QCOMPARE(box_->BoxText(), line + QChar::ParagraphSeparator + line);
    int longest = 0;
    for (QTextBlock b = box_->document()->begin(); b.isValid(); b = b.next()) {
      longest = qMax(longest, b.length() - 1);
    }
    QVERIFY2(longest <= kBoxBlockLength, qPrintable(QString::number(longest)));
    QVERIFY(box_->document()->blockCount() > 2 * 1'000'000 / kBoxBlockLength);

    box_->selectAll();
    box_->copy();
    QCOMPARE(QApplication::clipboard()->text(), line + QStringLiteral("\r\n") + line);

    QGuiApplication::styleHints()->setCursorFlashTime(400);
    QTest::qWait(100);
    const PaintCounter counter(box_->viewport());
    QTest::qWait(1'000);  // five blinks of 200 ms
    QVERIFY2(counter.paints >= 1, "the caret did not blink");
  }

  // Keys at the join of two blocks of one line act on the line's characters.
  void keysAtABlockJoinActOnTheLine_data() {
    QTest::addColumn<int>("position");  // of the cursor, in the document
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");  // the box text afterwards
    // The line is 4095 a, b | c, 903 d: the join after b is at 4096.
    const QString a = QString(4095, u'a');
    const QString d = QString(903, u'd');
    const QChar end = QChar::ParagraphSeparator;
    QTest::newRow("Backspace after the join") << 4097 << int(Qt::Key_Backspace) << a + u'c' + d;
    QTest::newRow("Delete before the join") << 4096 << int(Qt::Key_Delete) << a + u'b' + d;
    QTest::newRow("Enter after the join")
        << 4097 << int(Qt::Key_Return) << a + u'b' + end + u'c' + d;
    QTest::newRow("Enter inside the second block")
        << 4098 << int(Qt::Key_Return) << a + QStringLiteral("bc") + end + d;
    QTest::newRow("typing after the join")
        << 4097 << int(Qt::Key_X) << a + QStringLiteral("bxc") + d;
  }
  void keysAtABlockJoinActOnTheLine() {
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(QString, text);
    OpenBox();
    box_->ShowDocument(
        MakeBoxDocument(QString(4095, u'a') + QStringLiteral("bc") + QString(903, u'd')));
    QCOMPARE(box_->document()->blockCount(), 2);
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(position);
    box_->setTextCursor(cursor);
    QTest::keyClick(box_.get(), static_cast<Qt::Key>(key));
    QCOMPARE(box_->BoxText(), text);
  }
};

}  // namespace glyphmill::qt

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  glyphmill::qt::BoxEditTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "box_edit_test.moc"
