#pragma once
// One glyphmill.exe started by the driver, found by its process id, and
// ended only by itself or, when a test fails, by the driver's own handle.

#include <windows.h>

#include <optional>
#include <string>

#include "window_reading.h"

namespace glyphmill::win32::testing {

class GlyphmillProcess {
 public:
  // Starts the program named by the environment variable GLYPHMILL_EXE.
  GlyphmillProcess();
  ~GlyphmillProcess();
  GlyphmillProcess(const GlyphmillProcess&) = delete;
  GlyphmillProcess& operator=(const GlyphmillProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  // The visible top-level "Glyphmill" dialog of this process, or NULL when
  // it does not appear in time.
  HWND WaitForDialog();
  HWND Dialog() const { return dialog_; }
  DWORD ThreadId() const { return thread_id_; }
  DWORD ProcessId() const { return process_id_; }

  // The exit code once the process has ended, or nothing after `timeout_ms`.
  std::optional<DWORD> WaitForExit(int timeout_ms);

 private:
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
  DWORD thread_id_ = 0;
  HWND dialog_ = nullptr;
};

// Replaces the text of a window in another process.
void SetTextOf(HWND window, const std::string& text);
// The window with the keyboard focus in `thread_id`'s GUI state.
HWND FocusOf(DWORD thread_id);

}  // namespace glyphmill::win32::testing
