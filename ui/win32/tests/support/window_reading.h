#pragma once
// Reading windows of this or another process the same way.

#include <windows.h>

#include <string>

#include "wait.h"

namespace glyphmill::win32::testing {

// The text of any window through WM_GETTEXT: across processes
// GetWindowTextA gives a control's creation text, not what it holds now.
// Empty when the window does not answer within `timeout_ms`.
std::string TextOf(HWND window, int timeout_ms = kDefaultTimeoutMs);
std::string ClassOf(HWND window);
// A visible window of `owner`'s thread that `owner` owns (a message box),
// or NULL.
HWND FindOwnedWindow(HWND owner);

}  // namespace glyphmill::win32::testing
