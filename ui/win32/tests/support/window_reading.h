#pragma once
// Reading windows of this or another process the same way.

#include <windows.h>

#include <string>

namespace glyphmill::testing {

// The text of any window through WM_GETTEXT: across processes
// GetWindowTextA gives a control's creation text, not what it holds now.
std::string TextOf(HWND window);
std::string ClassOf(HWND window);
// A visible window of `owner`'s thread that `owner` owns (a message box),
// or NULL.
HWND FindOwnedWindow(HWND owner);

}  // namespace glyphmill::testing
