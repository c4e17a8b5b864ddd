// One dialog box on its own: what copy, cut and paste carry, and that a
// caret in a very long paragraph does not repaint the box at every blink.
#include "box_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTextDocument>
#include <memory>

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
  QString Raw() const { return box_->document()->toRawText(); }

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
    box_->setPlainText(raw);
    box_->selectAll();
    box_->copy();
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    box_->cut();
    QCOMPARE(Raw(), QString());
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    box_->setPlainText(QStringLiteral("<>"));
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(1);
    box_->setTextCursor(cursor);
    box_->paste();
    QCOMPARE(Raw(), QLatin1Char('<') + raw + QLatin1Char('>'));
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
    box_->setPlainText(QStringLiteral("keep"));
    QSignalSpy refused(box_.get(), &BoxEdit::insertRefused);
    QApplication::clipboard()->setText(clipboard);
    box_->paste();
    QCOMPARE(Raw(), QStringLiteral("keep"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), reason);
  }

  // The caret blinks by repainting the box; over a very long paragraph each
  // of those paints lays the whole paragraph out again, so there it stays
  // steady, and blinks again once the paragraph is short.
  void caretBlinksOnlyOverAShortParagraph_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("blinks");
    QTest::newRow("short") << 1'000 << true;
    QTest::newRow("one character past the limit") << kSteadyCaretParagraph + 1 << false;
    QTest::newRow("long") << 400'000 << false;
  }
  void caretBlinksOnlyOverAShortParagraph() {
    QFETCH(int, length);
    QFETCH(bool, blinks);
    QGuiApplication::styleHints()->setCursorFlashTime(400);
    OpenBox();
    // Words as in a notation; the paragraph end makes the block one longer.
    box_->setPlainText(QStringLiteral("97, ").repeated(length / 4).leftJustified(length - 1, u'7'));
    QTest::qWait(100);  // the paint after the change
    const PaintCounter counter(box_->viewport());
    QTest::qWait(1'000);  // five blinks of 200 ms
    if (blinks) {
      QVERIFY2(counter.paints >= 1, "the caret did not blink");
    } else {
      QCOMPARE(counter.paints, 0);
    }
  }

  void caretBlinksAgainWhenTheLongParagraphGoes() {
    QGuiApplication::styleHints()->setCursorFlashTime(400);
    OpenBox();
    box_->setPlainText(QStringLiteral("97, ").repeated(100'000));
    box_->setPlainText(QStringLiteral("short"));
    QTest::qWait(100);
    const PaintCounter counter(box_->viewport());
    QTest::qWait(1'000);
    QVERIFY2(counter.paints >= 1, "the caret did not blink");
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
