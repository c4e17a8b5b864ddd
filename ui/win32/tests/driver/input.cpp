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
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) inputs.push_back(Key(*key, true));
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
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<INPUT> move(1);
  move[0].type = INPUT_MOUSE;
  move[0].mi.dx = MulDiv(screen_point.x, 65535, width - 1);
  move[0].mi.dy = MulDiv(screen_point.y, 65535, height - 1);
  move[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // The press goes where the pointer is, so it must have arrived first.
  const bool arrived = Send(move) && WaitUntil([screen_point] {
    POINT cursor{};
    return GetCursorPos(&cursor) && cursor.x == screen_point.x && cursor.y == screen_point.y;
  });
  if (!arrived) return false;
  std::vector<INPUT> press(2);
  for (INPUT& input : press) input.type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return Send(press);
}

POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace glyphmill::testing
