/*
 * Turns layout positions into pixels in two steps: BaseUnitsOf measures the font, and the Map
 * functions scale by that measurement through ScaleUnits.
 */
#include "dialog_units.h"

#include <QFontMetrics>

namespace glyphmill::qt {

int AverageCharWidth(int extent_of_52) { return (extent_of_52 / 26 + 1) / 2; }

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int extent = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {AverageCharWidth(extent), metrics.height()};
}

int ScaleUnits(int units, int base, int divisor) {
  // Widened before multiplying so a large product cannot overflow int.
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

QRect MapDialogRect(DialogBaseUnits base, int x, int y, int width, int height) {
  const int left = ScaleUnits(x, base.width, 4);
  const int top = ScaleUnits(y, base.height, 8);
  // With base height 13, y 44 and height 6 give edges 72 and 81, so 9 pixels; scaling 6 alone
  // would give 10 and overlap the next control.
  const int right = ScaleUnits(x + width, base.width, 4);
  const int bottom = ScaleUnits(y + height, base.height, 8);
  return {left, top, right - left, bottom - top};
}

QSize MapDialogSize(DialogBaseUnits base, int width, int height) {
  return {ScaleUnits(width, base.width, 4), ScaleUnits(height, base.height, 8)};
}

}  // namespace glyphmill::qt
