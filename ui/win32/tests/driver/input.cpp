#include "input.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "wait.h"
#include "window_reading.h"

namespace glyphmill::win32::testing {
namespace {

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

bool Send(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Moves the pointer to `screen_point` and waits until it is there.
bool MovePointer(POINT screen_point) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<INPUT> move(1);
  move[0].type = INPUT_MOUSE;
  move[0].mi.dx = MulDiv(screen_point.x, 65535, width - 1);
  move[0].mi.dy = MulDiv(screen_point.y, 65535, height - 1);
  move[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return Send(move) && WaitUntil([screen_point] {
           POINT cursor{};
           return GetCursorPos(&cursor) && cursor.x == screen_point.x && cursor.y == screen_point.y;
         });
}

bool SendButton(DWORD flags) {
  std::vector<INPUT> button(1);
  button[0].type = INPUT_MOUSE;
  button[0].mi.dwFlags = flags;
  return Send(button);
}

// The window holding the mouse capture in `window`'s thread, or NULL. A
// press on the caption instead of its close box starts moving the window,
// which captures the mouse too; that is no press held.
HWND CaptureOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return (info.flags & GUI_INMOVESIZE) != 0 ? nullptr : info.hwndCapture;
}

// The active window of `window`'s thread, or NULL.
HWND ActiveOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndActive;
}

// Whether a press at `point` on `under` takes the mouse capture until the
// release: an enabled push button or edit box, or a caption button (the
// close box). Static text and windows behind a modal box do not.
bool HoldsThePress(HWND under, POINT point) {
  if (!IsWindowEnabled(under) || !IsWindowEnabled(GetAncestor(under, GA_ROOT))) return false;
  const std::string class_name = ClassOf(under);
  if (lstrcmpiA(class_name.c_str(), "Button") == 0 || lstrcmpiA(class_name.c_str(), "Edit") == 0)
    return true;
  DWORD_PTR hit = HTNOWHERE;
  SendMessageTimeoutA(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG, 3000,
                      &hit);
  return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON;
}

}  // namespace

bool BringToFront(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  if (GetForegroundWindow() != root) SetForegroundWindow(root);
  // The foreground changes at once; the window's own thread activates it
  // when it handles the news, and input that comes in between can be lost.
  return WaitUntil([root] { return GetForegroundWindow() == root && ActiveOf(root) == root; });
}

bool PressChord(HWND target, std::initializer_list<WORD> keys, const std::function<bool()>& done) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) inputs.push_back(Key(key, false));
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
    inputs.push_back(Key(*key, true));
  // Under load a fresh Wine session now and then drops its first keys; a
  // chord with an effect to wait for is pressed again while that is missing.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!BringToFront(target) || !Send(inputs)) return false;
    if (!done || WaitUntil(done, 3000)) return true;
  }
  return false;
}

bool TypeKeys(HWND target, std::string_view text) {
  if (!BringToFront(target)) return false;
  std::vector<INPUT> inputs;
  for (const char c : text) {
    const WORD key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(c)));
    const bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (shifted) inputs.push_back(Key(VK_SHIFT, false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    if (shifted) inputs.push_back(Key(VK_SHIFT, true));
  }
  return Send(inputs);
}

bool ClickAt(HWND target, POINT screen_point, const std::function<bool()>& done) {
  if (!BringToFront(target)) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!IsWindow(target)) return true;
    // The pointer may still stand where an earlier test clicked: move it
    // away first, so that arriving at the point is a real move.
    const POINT away{screen_point.x > 0 ? 0 : 1, 0};
    if (!MovePointer(away) || !MovePointer(screen_point)) return false;
    // What takes a press holds the mouse capture until the release; the
    // release waits until the press has arrived, and a press that did not
    // arrive is made again.
    const HWND under = WindowFromPoint(screen_point);
    const bool holds = HoldsThePress(under, screen_point);
    if (!SendButton(MOUSEEVENTF_LEFTDOWN)) return false;
    const bool pressed =
        !holds ||
        WaitUntil([under] { return !IsWindow(under) || CaptureOf(under) == under; }, 3000);
    if (!SendButton(MOUSEEVENTF_LEFTUP)) return false;
    if (!pressed) continue;
    // Even a press and a release that both arrived now and then click
    // nothing (the button takes the focus but sends no BN_CLICKED), most
    // often in the first click after a test that typed or clicked: so a
    // click with an effect to wait for is made again while that is missing.
    if (!done || WaitUntil(done, 3000)) return true;
  }
  return false;
}

POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace glyphmill::win32::testing
