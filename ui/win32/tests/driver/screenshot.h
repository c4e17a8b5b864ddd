#pragma once
// Saves part of the screen as a 24-bit BMP; the test stage turns it into PNG.

#include <windows.h>

#include <string>

namespace glyphmill::win32::testing {

// Writes `screen_rect` (grown by `margin` pixels, kept on the screen) to
// `file_name` in the folder named by GLYPHMILL_ARTIFACTS. Returns false when
// the folder is not set or the file cannot be written.
bool SaveScreenshot(RECT screen_rect, const std::string& file_name, int margin = 16);

}  // namespace glyphmill::win32::testing
