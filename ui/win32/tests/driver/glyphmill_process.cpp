/*
 * Starts the program under test, finds its dialog and ends the process, and reads or sets state in
 * its windows from outside. The constructor keeps the process handle and id; WaitForDialog uses
 * the id to pick the right window and stores that window and its thread. FocusOf needs this thread
 * id, so the dialog must be found first. When the start fails the handle stays null, and the waits
 * return empty results at once.
 */
#include "glyphmill_process.h"

#include <cstdlib>

#include "glyphmill/dialog_layout.h"
#include "wait.h"

namespace glyphmill::win32::testing {

GlyphmillProcess::GlyphmillProcess() {
  const char* exe = std::getenv("GLYPHMILL_EXE");
  if (exe == nullptr) return;
  // The quotes keep a path with blanks, such as C:\my tests\a.exe, together as the first argument.
  std::string command_line = std::string("\"") + exe + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(exe, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return;
  }
  // Only the process handle is needed later; both handles would otherwise stay open in the driver.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  process_id_ = info.dwProcessId;
}

GlyphmillProcess::~GlyphmillProcess() {
  if (process_ == nullptr) return;
  // A timeout of 0 only asks whether the process still runs. After the kill, the wait gives it up
  // to five seconds to be gone before the next test starts.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

namespace {

struct DialogSearch {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<DialogSearch*>(context);
  DWORD owner_process = 0;
  GetWindowThreadProcessId(window, &owner_process);
  if (owner_process == search->process_id && IsWindowVisible(window) &&
      TextOf(window) == kDialogTitle)
    search->found = window;
  // FALSE stops EnumWindows at the first match.
  return search->found == nullptr;
}

}  // namespace

HWND GlyphmillProcess::WaitForDialog() {
  if (process_ == nullptr) return nullptr;
  DialogSearch search{process_id_, nullptr};
  WaitUntil([&] {
    EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  dialog_ = search.found;
  if (dialog_ != nullptr) thread_id_ = GetWindowThreadProcessId(dialog_, nullptr);
  return dialog_;
}

std::optional<DWORD> GlyphmillProcess::WaitForExit(int timeout_ms) {
  if (process_ == nullptr) return std::nullopt;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void SetTextOf(HWND window, const std::string& text) {
  // WM_SETTEXT is sent because SetWindowText cannot change the text of a control in another
  // process.
  SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND FocusOf(DWORD thread_id) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(thread_id, &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace glyphmill::win32::testing
