/*
 * Polls a condition until a deadline and dispatches the calling thread's messages between checks,
 * so that its own windows keep responding.
 */
#include "wait.h"

#include <windows.h>

namespace glyphmill::win32::testing {

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    // Checked before the deadline, so a timeout of 0 still tests once.
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(5);
  }
}

void Settle(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace glyphmill::win32::testing
