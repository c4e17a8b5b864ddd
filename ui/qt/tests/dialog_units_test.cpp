// Dialog units to pixels, with values worked out by hand from the definition.
#include "dialog_units.h"

#include <QTest>

namespace glyphmill::qt {

// Checks the arithmetic from dialog units to pixels in steps: the average letter width, the
// scaling of one number, then whole rectangles and the dialog's size. The rows favour values at or
// near a half, where a wrong rounding rule shows.
class DialogUnitsTest : public QObject {
  Q_OBJECT

 private slots:
  // The extent is divided by 52: 286 / 52 is exactly 5.5 and rounds up to 6, while 285 / 52 = 5.48
  // gives 5.
  void averageWidth_data() {
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("average");
    QTest::newRow("6.40") << 333 << 6;
    QTest::newRow("half rounds up: 5.50") << 286 << 6;
    QTest::newRow("just below half rounds down: 5.48") << 285 << 5;
  }
  void averageWidth() {
    QFETCH(int, extent);
    QFETCH(int, average);
    QCOMPARE(AverageCharWidth(extent), average);
  }

  void scale_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("pixels");
    QTest::newRow("exact") << 8 << 13 << 8 << 13;
    QTest::newRow("half rounds up: 7.5") << 5 << 12 << 8 << 8;
    QTest::newRow("above half rounds up: 1.625") << 1 << 13 << 8 << 2;
    QTest::newRow("below half rounds down: 3.25") << 2 << 13 << 8 << 3;
    // -1 * 6 / 4 = -1.5 becomes -2; adding a half and cutting off would give -1.
    QTest::newRow("negative half rounds away from zero") << -1 << 6 << 4 << -2;
  }
  void scale() {
    QFETCH(int, units);
    QFETCH(int, base);
    QFETCH(int, divisor);
    QFETCH(int, pixels);
    QCOMPARE(ScaleUnits(units, base, divisor), pixels);
  }

  // Base 6 x 13 is "MS Sans Serif" 8 pt at 96 dpi, and DejaVu Sans Condensed.
  void rect_data() {
    QTest::addColumn<int>("base_height");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("upper box, 13") << 13 << QRect(4, 4, 180, 40) << QRect(6, 7, 270, 65);
    QTest::newRow("encode button, 13") << 13 << QRect(190, 5, 60, 14) << QRect(285, 8, 90, 23);
    QTest::newRow("upper box, 12") << 12 << QRect(4, 4, 180, 40) << QRect(6, 6, 270, 60);
    QTest::newRow("encode button, 12: edges, not sizes")
        << 12 << QRect(190, 5, 60, 14) << QRect(285, 8, 90, 21);
    QTest::newRow("exit button, 12") << 12 << QRect(220, 76, 30, 14) << QRect(330, 114, 45, 21);
  }
  void rect() {
    QFETCH(int, base_height);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(MapDialogRect({6, base_height}, units.x(), units.y(), units.width(), units.height()),
             pixels);
  }

  void dialogSize() {
    // 255 * 6 / 4 = 382.5 gives 383, and 94 * 13 / 8 = 152.75 gives 153.
    QCOMPARE(MapDialogSize({6, 13}, 255, 94), QSize(383, 153));
    QCOMPARE(MapDialogSize({6, 12}, 255, 94), QSize(383, 141));
  }
};

}  // namespace glyphmill::qt

// No application object is created, as these tests use only integers, QRect and QSize.
QTEST_APPLESS_MAIN(glyphmill::qt::DialogUnitsTest)
#include "dialog_units_test.moc"
