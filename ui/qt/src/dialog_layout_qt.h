#pragma once
// What the Linux dialog adds to the shared layout, in dialog units.

namespace glyphmill::qt {

struct UnitRect {
  int x, y, width, height;
};

// The code page's name, under the decode button (which ends at y 64) and
// above the information and exit buttons (which start at y 76).
inline constexpr UnitRect kCodePageLabel = {190, 65, 60, 10};

// What the last decode passed over, one line in the gap between the boxes
// (the upper ends at y 44, the lower starts at y 50).
inline constexpr UnitRect kDecodeNoteLabel = {4, 44, 180, 6};

// The notation chooser, in the free space between the encode button (which
// ends at y 19) and the decode button (which starts at y 50).
inline constexpr UnitRect kNotationChooser = {190, 28, 60, 14};

}  // namespace glyphmill::qt
