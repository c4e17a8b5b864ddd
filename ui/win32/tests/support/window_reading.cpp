/*
 * Reads window texts and classes and finds a window's visible owned window. Text is fetched by
 * messages with a timeout, so a window that hangs cannot block the caller for good.
 */
#include "window_reading.h"

#include "wait.h"

namespace glyphmill::win32::testing {
namespace {

struct OwnedSearch {
  HWND owner, found;
};

BOOL CALLBACK MatchOwned(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<OwnedSearch*>(context);
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window))
    search->found = window;
  // FALSE stops the enumeration at the first match.
  return search->found == nullptr;
}

}  // namespace

std::string TextOf(HWND window, int timeout_ms) {
  const auto timeout = static_cast<UINT>(timeout_ms);
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeout, &length))
    return {};
  // One byte more for the NUL that WM_GETTEXT writes: "Hi" needs 3 bytes, and the resize below
  // cuts it back to the 2 copied.
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, timeout, &copied);
  text.resize(copied);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND FindOwnedWindow(HWND owner) {
  OwnedSearch search{owner, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), &MatchOwned,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace glyphmill::win32::testing
