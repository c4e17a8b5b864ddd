#include "input.h"

#include <cctype>
#include <vector>

#include "wait.h"

namespace glyphmill::testing {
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

}  // namespace

bool BringToFront(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  if (GetForegroundWindow() == root) return true;
  SetForegroundWindow(root);
  return WaitUntil([root] { return GetForegroundWindow() == root; });
}

bool PressChord(HWND target, std::initializer_list<WORD> keys) {
  if (!BringToFront(target)) return false;
  std::vector<INPUT> inputs;
  for (const WORD key : keys) inputs.push_back(Key(key, false));
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
    inputs.push_back(Key(*key, true));
  return Send(inputs);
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

bool ClickAt(HWND target, POINT screen_point) {
  if (!BringToFront(target)) return false;
  std::vector<INPUT> press(1);
  press[0].type = INPUT_MOUSE;
  // On a loaded machine Wine now and then loses a press that arrives right
  // after the pointer. A push button shows whether it saw the press, so a
  // press it did not see is made again; a window that is gone was clicked.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!IsWindow(target)) return true;
    // The pointer may still stand where an earlier test clicked: move it
    // away first, so that arriving at the point is a real move.
    const POINT away{screen_point.x > 0 ? 0 : 1, 0};
    if (!MovePointer(away) || !MovePointer(screen_point)) return false;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    if (!Send(press)) return false;
    const HWND under = WindowFromPoint(screen_point);
    char class_name[16] = {};
    GetClassNameA(under, class_name, sizeof class_name);
    const bool push_button = lstrcmpiA(class_name, "Button") == 0 && IsWindowEnabled(under) &&
                             IsWindowEnabled(GetAncestor(under, GA_ROOT));
    const bool pressed =
        !push_button || WaitUntil(
                            [under] {
                              return !IsWindow(under) ||
                                     (SendMessageA(under, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
                            },
                            3000);
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (!Send(press)) return false;
    if (pressed) return true;
  }
  return false;
}

POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace glyphmill::testing
