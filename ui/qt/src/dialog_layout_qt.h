#pragma once
// What the Linux dialog adds to the shared layout, in dialog units.

namespace glyphmill::qt {

struct UnitRect {
  int x, y, width, height;
};

// The code page's name, under the decode button (which ends at y 64) and
// above the information and exit buttons (which start at y 76).
inline constexpr UnitRect kCodePageLabel = {190, 65, 60, 10};

}  // namespace glyphmill::qt
