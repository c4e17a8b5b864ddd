// Times box texts under Wine, run by ui/win32/bench/measure: one
// SetWindowTextA into a box of the dialog built in this process, and
// conversions through the real Glyphmill dialog of another process, as a
// user's paste and button press would run them, next to the core alone on
// the same text. Prints one line per measurement; closes the other
// process's dialog at the end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converter_dialog.h"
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

// One SetWindowTextA of each size's notation into the lower box of the
// dialog built in this process, so with the box's styles and font: the call
// that ends an encode. Wine's multi-line edit control lays out one long
// wrapped line in about cubic time, which these figures show.
bool MeasureBoxLayout(const std::vector<std::size_t>& sizes) {
  const HWND dialog = glyphmill::win32::BuildConverterDialog();
  if (dialog == nullptr) {
    std::fprintf(stderr, "the dialog could not be built\n");
    return false;
  }
  ShowWindow(dialog, SW_SHOW);
  const HWND box = GetDlgItem(dialog, IDC_LOWER_BOX);
  bool ok = true;
  for (const std::size_t size : sizes) {
    const std::string notation = glyphmill::EncodeText(BoxText(size));
    const double start = Seconds();
    SetWindowTextA(box, notation.c_str());
    const double seconds = Seconds() - start;
    const bool whole = static_cast<std::size_t>(GetWindowTextLengthA(box)) == notation.size();
    std::printf("notation of %5.1f KiB of text (%5.1f KiB)  one SetWindowTextA %8.2f s  %s\n",
                static_cast<double>(size) / 1024, static_cast<double>(notation.size()) / 1024,
                seconds, whole ? "whole text taken" : "TEXT CUT");
    std::fflush(stdout);
    ok = ok && whole;
    SetWindowTextA(box, "");
  }
  DestroyWindow(dialog);
  return ok;
}

// Sizes in KiB from the arguments, or `fallback`.
std::vector<std::size_t> SizesFrom(int count, char** arguments,
                                   const std::vector<std::size_t>& fallback) {
  std::vector<std::size_t> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) sizes.push_back(std::strtoul(arguments[i], nullptr, 10) << 10);
  return sizes.empty() ? fallback : sizes;
}

}  // namespace

//   glyphmill_dialog_bench box-layout [KIB...]   in this process (1, 2, 4, 8 KiB)
//   glyphmill_dialog_bench [KIB...]              through a running glyphmill.exe
//                                                (1 MiB and 10 MiB)
int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "box-layout") == 0)
    return MeasureBoxLayout(SizesFrom(argc - 2, argv + 2, {1 << 10, 2 << 10, 4 << 10, 8 << 10}))
               ? 0
               : 1;
  HWND dialog = WaitForDialog();
  if (dialog == nullptr) {
    std::fprintf(stderr, "the Glyphmill dialog did not appear\n");
    return 1;
  }
  // A button takes a click only in the active window.
  SetForegroundWindow(dialog);
  for (int i = 0; i < 100 && GetForegroundWindow() != dialog; ++i) Sleep(50);
  bool ok = true;
  for (const std::size_t size : SizesFrom(argc - 1, argv + 1, {1 << 20, 10 << 20})) {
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
