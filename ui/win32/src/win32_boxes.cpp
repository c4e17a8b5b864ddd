/*
 * Copies text between the dialog's edit controls and byte strings with the ANSI window text calls;
 * only a refused write is reported as a failure.
 */
#include "win32_boxes.h"

#include <utility>

#include "glyphmill/dialog_layout.h"

namespace glyphmill::win32 {
namespace {

HWND FindBox(HWND dialog, Box box) {
  return GetDlgItem(dialog, box == Box::kUpper ? IDC_UPPER_BOX : IDC_LOWER_BOX);
}

}  // namespace

bool Win32Boxes::ReadBox(Box box, std::string& bytes, std::string& /*error*/) {
  bytes.clear();
  const HWND control = FindBox(dialog_, box);
  if (control == nullptr) return true;
  const int length = GetWindowTextLengthA(control);
  // An empty box and a failed length query both give 0 and read as empty text.
  if (length <= 0) return true;
  // The length leaves out the zero byte that GetWindowTextA writes: "abc" has length 3, needs 4
  // bytes and is cut back to the 3 copied.
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(control, buffer.data(), length + 1);
  buffer.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  bytes = std::move(buffer);
  return true;
}

bool Win32Boxes::WriteBox(Box box, std::string_view bytes, std::string& error) {
  const HWND control = FindBox(dialog_, box);
  if (control == nullptr) return true;
  const std::string terminated(bytes);  // SetWindowTextA needs the zero byte
  if (!SetWindowTextA(control, terminated.c_str())) {
    error = "the box could not take the text";
    return false;
  }
  return true;
}

}  // namespace glyphmill::win32
