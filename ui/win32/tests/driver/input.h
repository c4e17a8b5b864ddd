#pragma once
// Real keyboard and mouse input through SendInput. Wine delivers it to the
// foreground window, so each call first brings `target` to the front.

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string_view>

namespace glyphmill::win32::testing {

// Makes `window` the foreground window; false when it does not become one.
bool BringToFront(HWND window);

// Presses the keys in order and releases them in reverse: {VK_MENU, 'T'} is
// Alt+T, {VK_SHIFT, VK_TAB} is Shift+Tab.
// With `done`, the chord is pressed again (three times at the most) while
// `done` stays false for three seconds after it; only for a chord whose
// second press changes nothing more. False when the keys could not be sent
// or `done` never came true.
bool PressChord(HWND target, std::initializer_list<WORD> keys,
                const std::function<bool()>& done = nullptr);

// Types plain letters, digits and blanks as key presses.
bool TypeKeys(HWND target, std::string_view text);

// A left click at a point on the screen. With `done`, the click is made
// again (three times at the most) while `done` stays false for three
// seconds after it: Wine now and then drops a click. False when the click
// could not be made or `done` never came true.
bool ClickAt(HWND target, POINT screen_point, const std::function<bool()>& done = nullptr);

// The centre of a window, in screen coordinates.
POINT CentreOf(HWND window);

}  // namespace glyphmill::win32::testing
