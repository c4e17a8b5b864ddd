#pragma once
// Polling with a deadline: Wine delivers input and cross-process messages
// asynchronously, so tests wait for an observable result, never for a time.

#include <functional>

namespace glyphmill::win32::testing {

inline constexpr int kDefaultTimeoutMs = 10000;

// Calls `done` every few milliseconds until it returns true (then true) or
// `timeout_ms` passes (then false).
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kDefaultTimeoutMs);

// Lets the other process handle what is already queued for it, for checks
// that something did not happen.
void Settle(int ms = 300);

}  // namespace glyphmill::win32::testing
