// Every way to end the dialog ends the process with exit code 0.
#include <functional>
#include <ostream>
#include <string>

#include "dialog_fixture.h"

namespace glyphmill::win32::testing {
namespace {

// Each value has its own case in End's switch. A new one needs a case there and a row in the list
// at the end, or no test runs it.
enum class Way {
  kExitButtonClick,
  kAltX,
  kEscapeInABox,
  kEscapeOnAButton,
  kCloseBox,
  kSystemMenuClose,
  kAltF4,
  kPostedClose,
  kSentClose,
  kSentSystemClose,
  kSentExitCommand,
};

struct ExitCase {
  const char* name;
  Way way;
};
// googletest finds this overload through the namespace of ExitCase and prints the row by its name;
// without it a failure would show the bytes of the struct.
void PrintTo(const ExitCase& row, std::ostream* out) { *out << row.name; }

// The point of the caption's close box, found by asking the window itself.
bool FindCloseBox(HWND dialog, POINT& point) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  // Scans row by row from the top, each row from the right edge leftwards, so the first hit is the
  // top right pixel of the box. With frame.right at 500 it tries x from 499 down to 441. Three
  // pixels left and down then lies inside, and the window is asked again about that point before
  // it is used.
  for (int y = frame.top; y < frame.top + 40 && y < frame.bottom; ++y) {
    for (int x = frame.right - 1; x > frame.right - 60; --x) {
      if (SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
        point = POINT{x - 3, y + 3};  // a little inside the box
        return SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTCLOSE;
      }
    }
  }
  // No pixel of the scanned corner answered HTCLOSE; `point` is left as the caller set it.
  return false;
}

// "#32768" is the system's window class for menus. The handle alone is not enough: the menu must
// also be visible before a key is sent to it.
bool PopupMenuIsOpen() {
  return FindWindowA("#32768", nullptr) != nullptr &&
         IsWindowVisible(FindWindowA("#32768", nullptr));
}

class ExitTest : public DialogTest, public ::testing::WithParamInterface<ExitCase> {
 protected:
  // Copies the handle into the function, which then asks about that window alone. Used as `done`,
  // it has the click or chord repeated only while the dialog still stands.
  std::function<bool()> DialogIsGone() const {
    return [dialog = dialog_] { return !IsWindow(dialog); };
  }
  // Returns void because the ASSERT macros need it. A failed one leaves only this function, so the
  // test body still waits for the process and reports on it.
  void End(Way way) {
    switch (way) {
      case Way::kExitButtonClick:
        // Should the dialog vanish just after a wait for it ran out, the next attempt in ClickAt
        // sees that its target is no window any more and returns true.
        ASSERT_TRUE(ClickAt(dialog_, CentreOf(Control(IDC_EXIT_BUTTON)), DialogIsGone()));
        break;
      case Way::kAltX:
        ASSERT_TRUE(PressChord(dialog_, {VK_MENU, 'X'}, DialogIsGone()));
        break;
      case Way::kEscapeInABox:
        // Escape has to arrive while the edit box has the focus, since an edit box handles keys
        // differently from a button.
        ASSERT_TRUE(WaitForFocus(IDC_UPPER_BOX));
        ASSERT_TRUE(PressChord(dialog_, {VK_ESCAPE}, DialogIsGone()));
        break;
      case Way::kEscapeOnAButton:
        // Tab goes without `done`: a second press would move the focus on past the encode button.
        ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
        ASSERT_TRUE(WaitForFocus(IDC_ENCODE_BUTTON));
        ASSERT_TRUE(PressChord(dialog_, {VK_ESCAPE}, DialogIsGone()));
        break;
      case Way::kCloseBox: {
        POINT point{};
        ASSERT_TRUE(FindCloseBox(dialog_, point)) << "no close box in the caption";
        ASSERT_TRUE(ClickAt(dialog_, point, DialogIsGone()));
        break;
      }
      case Way::kSystemMenuClose:
        // The menu must be open before C is sent, as the letter picks Close only there; sent too
        // early it would go to the dialog as plain typing.
        ASSERT_TRUE(PressChord(dialog_, {VK_MENU, VK_SPACE}));
        ASSERT_TRUE(WaitUntil(PopupMenuIsOpen)) << "Alt+Space opened no system menu";
        ASSERT_TRUE(PressChord(dialog_, {'C'}));
        break;
      case Way::kAltF4:
        ASSERT_TRUE(PressChord(dialog_, {VK_MENU, VK_F4}, DialogIsGone()));
        break;
      case Way::kPostedClose:
        // Posting returns at once and the program's message loop fetches the message later; the
        // sent form below returns only after the dialog has handled it.
        ASSERT_TRUE(PostMessageA(dialog_, WM_CLOSE, 0, 0));
        break;
      case Way::kSentClose:
        SendMessageA(dialog_, WM_CLOSE, 0, 0);
        break;
      // These destroy the dialog inside the program's PeekMessageA and leave
      // its queue empty: the loop must notice on an empty poll.
      case Way::kSentSystemClose:
        SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Way::kSentExitCommand:
        // The command id sits in the low word and the notification in the high word, as for a
        // button click, but no control handle is passed.
        SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
    }
  }
};

TEST_P(ExitTest, EndsTheProcessWithExitCodeZero) {
  SetText(IDC_UPPER_BOX, "some text");
  End(GetParam().way);
  // Must come before TearDown, which closes the dialog and ends a process that still runs, so the
  // code read here is the program's own.
  const std::optional<DWORD> code = app_->WaitForExit(kExitTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the process did not end; its dialog "
                                << (IsWindow(dialog_) ? "is still there" : "is gone");
  EXPECT_EQ(*code, 0u);
}

// The last argument names each test after its row, as in
// Ways/ExitTest.EndsTheProcessWithExitCodeZero/AltX. googletest takes only letters, digits and
// underscores here, and no name twice.
INSTANTIATE_TEST_SUITE_P(Ways, ExitTest,
                         ::testing::Values(ExitCase{"ExitButtonClick", Way::kExitButtonClick},
                                           ExitCase{"AltX", Way::kAltX},
                                           ExitCase{"EscapeInABox", Way::kEscapeInABox},
                                           ExitCase{"EscapeOnAButton", Way::kEscapeOnAButton},
                                           ExitCase{"CloseBox", Way::kCloseBox},
                                           ExitCase{"SystemMenuClose", Way::kSystemMenuClose},
                                           ExitCase{"AltF4", Way::kAltF4},
                                           ExitCase{"PostedClose", Way::kPostedClose},
                                           ExitCase{"SentClose", Way::kSentClose},
                                           ExitCase{"SentSystemClose", Way::kSentSystemClose},
                                           ExitCase{"SentExitCommand", Way::kSentExitCommand}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace glyphmill::win32::testing
