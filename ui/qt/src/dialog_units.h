#pragma once
// Dialog units to pixels, measured from the dialog's font the way dialog
// units are defined: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height. Laying out the
// control table this way keeps the proportions of the Windows dialog.

#include <QFont>
#include <QRect>
#include <QSize>

namespace glyphmill::qt {

struct DialogBaseUnits {
  int width;   // average character width in pixels
  int height;  // character height in pixels
};

// The average width from the pixel extent of "A".."Z" "a".."z" (52
// characters), rounded to nearest: 333 -> 6, 311 -> 6, 285 -> 5.
int AverageCharWidth(int extent_of_52);

// The base units of `font` on the screen it is drawn on.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// `units` * `base` / `divisor`, halves rounded away from zero.
int ScaleUnits(int units, int base, int divisor);

// A rectangle in dialog units to pixels. Its edges are mapped, not its size,
// so a control's right edge lands where the next one's left edge does.
//   base 6x13, (4, 4, 180, 40) -> QRect(6, 7, 270, 65)
QRect MapDialogRect(DialogBaseUnits base, int x, int y, int width, int height);

// The client size of a dialog of `width` x `height` units.
QSize MapDialogSize(DialogBaseUnits base, int width, int height);

}  // namespace glyphmill::qt
