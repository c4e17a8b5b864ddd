#pragma once
// The converter dialog's in-memory DLGTEMPLATE as plain bytes, so that its
// layout can be checked without Windows.

#include <cstdint>
#include <vector>

namespace glyphmill::win32 {

// WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SETFONT |
// DS_NOFAILCREATE | DS_3DLOOK: an unowned overlapped window that can be
// minimised but neither maximised nor resized, created hidden.
inline constexpr std::uint32_t kDialogTemplateStyle = 0x00CA0854;

// The template of the converter dialog: style kDialogTemplateStyle, no
// extended style, no items, at (-1, -1) (the system centres it), the size,
// title and font of dialog_layout.h, no menu, the system's dialog class.
// Little-endian, strings UTF-16; CreateDialogIndirectParamA needs it on a
// DWORD boundary, which the vector's storage is.
//   size 2*4 + 2 + 4*2 + 2 + 2 + 2*10 ("Glyphmill") + 2 + 2*14 ("MS Sans Serif") = 72
std::vector<std::uint8_t> BuildDialogTemplate();

}  // namespace glyphmill::win32
