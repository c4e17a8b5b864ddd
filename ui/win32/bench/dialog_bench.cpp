// Times conversions through the real Glyphmill dialog of another process, as
// a user's paste and button press would run them, next to the core alone on
// the same text. Run by ui/win32/bench/measure under Wine, after the dialog
// is up; prints one line per measurement and closes the dialog at the end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/decode_codes.h"
#include "glyphmill/dialog_layout.h"
#include "glyphmill/encode_text.h"
#include "window_reading.h"

namespace {

using glyphmill::IDC_DECODE_BUTTON;
using glyphmill::IDC_ENCODE_BUTTON;
using glyphmill::IDC_LOWER_BOX;
using glyphmill::IDC_UPPER_BOX;
constexpr UINT kCommandTimeoutMs = 600000;

double Seconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Text as a user pastes it: printable ASCII and line breaks (no byte 0).
std::string BoxText(std::size_t size) {
  std::mt19937 rng(42);
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    if (rng() % 64 == 0 && text.size() + 2 <= size) {
      text += "\r\n";
    } else {
      text += static_cast<char>(' ' + rng() % 95);
    }
  }
  return text;
}

// Sends and waits; false when the dialog did not answer in time.
bool SendAndWait(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, kCommandTimeoutMs,
                             &result) != 0;
}

std::string TextOf(HWND window) {
  return glyphmill::win32::testing::TextOf(window, static_cast<int>(kCommandTimeoutMs));
}

HWND WaitForDialog() {
  for (int i = 0; i < 600; ++i) {
    if (HWND dialog = FindWindowA(nullptr, glyphmill::kDialogTitle.data())) return dialog;
    Sleep(100);
  }
  return nullptr;
}

// One direction: put `input` into the source box, press the button, check
// the other box, and time the core on the same text.
bool Measure(HWND dialog, const char* name, const std::string& input, const std::string& expected,
             int source, int target, int button, std::string (*core)(std::string_view)) {
  const double set_start = Seconds();
  if (!SendAndWait(GetDlgItem(dialog, source), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(input.c_str())))
    return false;
  const double set_seconds = Seconds() - set_start;

  std::fprintf(stderr, "%s: input set in %.1f ms\n", name, set_seconds * 1e3);
  // Posted as the driver tests post it; a sent BM_CLICK is not answered under
  // Wine. The first length query that the dialog answers after the command
  // comes when the command is done, since the dialog handles one message at a
  // time.
  HWND target_box = GetDlgItem(dialog, target);
  if (!SendAndWait(target_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""))) return false;
  const double press_start = Seconds();
  PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  DWORD_PTR length = 0;
  do {
    if (SendMessageTimeoutA(target_box, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kCommandTimeoutMs,
                            &length) == 0) {
      return false;
    }
  } while (length == 0 && Seconds() - press_start < kCommandTimeoutMs / 1000.0);
  const double press_seconds = Seconds() - press_start;

  const std::string got = TextOf(target_box);
  const bool correct = got == expected;
  if (!correct)
    std::fprintf(stderr, "%s: the box holds %zu bytes, expected %zu\n", name, got.size(),
                 expected.size());

  const double core_start = Seconds();
  const std::string result = core(input);
  const double core_seconds = Seconds() - core_start;

  std::printf(
      "%-7s input %8.1f KiB  button %8.1f ms  core alone %7.1f ms  rest (boxes, messages) %8.1f ms"
      "  (setting the input box from outside %7.1f ms)  result %s\n",
      name, static_cast<double>(input.size()) / 1024, press_seconds * 1e3, core_seconds * 1e3,
      (press_seconds - core_seconds) * 1e3, set_seconds * 1e3,
      correct && result == expected ? "correct" : "WRONG");
  return correct && result == expected;
}

}  // namespace

int main(int argc, char** argv) {
  HWND dialog = WaitForDialog();
  if (dialog == nullptr) {
    std::fprintf(stderr, "the Glyphmill dialog did not appear\n");
    return 1;
  }
  // A button takes a click only in the active window.
  SetForegroundWindow(dialog);
  for (int i = 0; i < 100 && GetForegroundWindow() != dialog; ++i) Sleep(50);
  bool ok = true;
  // Sizes in KiB; 1 MiB and 10 MiB unless given.
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10) << 10);
  if (sizes.empty()) sizes = {std::size_t{1} << 20, std::size_t{10} << 20};
  for (const std::size_t size : sizes) {
    const std::string text = BoxText(size);
    const std::string notation = glyphmill::EncodeText(text);
    ok = Measure(dialog, "encode", text, notation, IDC_UPPER_BOX, IDC_LOWER_BOX, IDC_ENCODE_BUTTON,
                 glyphmill::EncodeText) &&
         ok;
    ok = Measure(dialog, "decode", notation, text, IDC_LOWER_BOX, IDC_UPPER_BOX, IDC_DECODE_BUTTON,
                 glyphmill::DecodeCodes) &&
         ok;
    std::fflush(stdout);
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  return ok ? 0 : 1;
}
