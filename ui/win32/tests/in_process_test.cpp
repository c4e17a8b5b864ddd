// The dialog built inside this process, where Wine answers what it does not
// answer across processes: fonts, MapDialogRect, icons, the control word.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "converter_dialog.h"
#include "failing_allocator.h"
#include "glyphmill/dialog_layout.h"
#include "glyphmill/fpu_mode.h"
#include "wait.h"
#include "window_reading.h"

namespace glyphmill::win32 {
namespace {

using testing::ClassOf;
using testing::FindOwnedWindow;
using testing::TextOf;
using testing::WaitUntil;

// 53-bit precision, as a system routine might leave it.
constexpr std::uint16_t kDoublePrecisionWord = 0x127F;
// 0x133F as the processor reads it back: bit 6 always reads as 1.
constexpr std::uint16_t kConversionWordReadBack = 0x137F;

// fldcw changes the calling thread's control word only, so a test loads it on the thread that then
// runs the code under test.
void LoadControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

// Sends what a real button click sends. SendMessageA returns once the dialog has handled it, so
// callers can check the outcome on the next line.
void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class InProcessDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = BuildConverterDialog();
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // Some tests end the dialog themselves, so only a window that still exists is destroyed.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
  }
  HWND Box(int id) const { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

TEST(InProcessBuildTest, ControlWordIsReloadedAfterLoadingTheIcons) {
  // 0x127F differs from the expected 0x137F in the precision bits, so the test cannot pass on a
  // word left over from before.
  LoadControlWord(kDoublePrecisionWord);
  const HWND dialog = BuildConverterDialog();
  const std::uint16_t word = ReadFpuControlWord();
  // Set again before ASSERT_NE, which returns from the test on failure and would otherwise leave
  // the changed mode to later tests.
  SetConversionFpuMode();
  ASSERT_NE(dialog, nullptr);
  DestroyWindow(dialog);
  EXPECT_EQ(word, kConversionWordReadBack);
}

TEST_F(InProcessDialogTest, IsCreatedHiddenWithoutOwner) {
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(GetWindow(dialog_, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(dialog_), nullptr);
}

TEST_F(InProcessDialogTest, FontIsEightPointMsSansSerifOnEveryControl) {
  const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA logical{};
  ASSERT_NE(GetObjectA(font, sizeof logical, &logical), 0);
  EXPECT_EQ(logical.lfFaceName, kDialogFontFace);
  const HDC screen = GetDC(nullptr);
  // A negative lfHeight asks for a character height, without internal leading. For 8 points at 96
  // pixels per inch it is -MulDiv(8, 96, 72) = -11, rounded from 10.67.
  EXPECT_EQ(logical.lfHeight, -MulDiv(kDialogFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72));
  // The face the system really picked: the font is installed, not substituted.
  const HGDIOBJ old = SelectObject(screen, font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(screen, LF_FACESIZE, face);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(face, kDialogFontFace);

  for (const ControlSpec& spec : kControls) {
    SCOPED_TRACE(spec.id);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(Box(spec.id), WM_GETFONT, 0, 0)), font);
  }
}

// Dialog base units computed from the font as the dialog manager defines
// them: the average width of the 52 letters, rounded, and the cell height.
SIZE BaseUnitsOf(HFONT font) {
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen, &metrics);
  SIZE letters{};
  GetTextExtentPoint32A(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                        &letters);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // Rounds the average to the nearest pixel in integers: 312 pixels for the 52 letters give 12 and
  // then 13 / 2 = 6; 338 pixels, an average of 6.5, give 13 and then 14 / 2 = 7.
  return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

TEST_F(InProcessDialogTest, ControlRectanglesAreTheMappedDialogUnits) {
  const SIZE base = BaseUnitsOf(reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0)));
  RECT client{};
  GetClientRect(dialog_, &client);
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With a base of 6 by 13, 50 units across are 75 pixels and 14 units down are 23,
  // rounded from 22.75.
  EXPECT_EQ(client.right, MulDiv(kDialogWidth, base.cx, 4));
  EXPECT_EQ(client.bottom, MulDiv(kDialogHeight, base.cy, 8));

  for (const ControlSpec& row : kControls) {
    SCOPED_TRACE(row.id);
    RECT mapped{row.x, row.y, row.x + row.width, row.y + row.height};
    ASSERT_TRUE(MapDialogRect(dialog_, &mapped));
    EXPECT_EQ(mapped.left, MulDiv(row.x, base.cx, 4));
    EXPECT_EQ(mapped.top, MulDiv(row.y, base.cy, 8));
    // The right edge is mapped as a whole, not as left plus a mapped width, because rounding
    // differs: with a base width of 6, x 1 and width 1 give MulDiv(2, 6, 4) = 3, while the parts
    // rounded separately would give 2 + 2 = 4.
    EXPECT_EQ(mapped.right, MulDiv(row.x + row.width, base.cx, 4));
    EXPECT_EQ(mapped.bottom, MulDiv(row.y + row.height, base.cy, 8));

    RECT actual{};
    GetWindowRect(Box(row.id), &actual);
    // Turns screen coordinates into client ones; a RECT is laid out as two POINTs, hence the count
    // of 2.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, mapped.left);
    EXPECT_EQ(actual.top, mapped.top);
    EXPECT_EQ(actual.right, mapped.right);
    EXPECT_EQ(actual.bottom, mapped.bottom);
  }
}

TEST_F(InProcessDialogTest, BothIconsAreTheStockApplicationIcon) {
  // Stock icons are shared, so loading one again gives the same handle and comparing handles is
  // enough. A shared icon must not be destroyed.
  const HICON stock = LoadIconA(nullptr, IDI_APPLICATION);
  SetConversionFpuMode();
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog_, WM_GETICON, ICON_SMALL, 0)), stock);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog_, WM_GETICON, ICON_BIG, 0)), stock);
}

// A message handed straight to the dialog procedure and its expected answer: TRUE for handled,
// FALSE to leave it to the dialog manager.
struct AnswerCase {
  const char* name;
  UINT message;
  WPARAM wparam;
  INT_PTR expected;
};
// The system close must stay the last row: it destroys the dialog, and the rows before it check
// that the dialog still exists.
const AnswerCase kAnswers[] = {
    {"activate inactive", WM_ACTIVATE, WA_INACTIVE, TRUE},
    {"activate active", WM_ACTIVATE, WA_ACTIVE, TRUE},
    {"activate click", WM_ACTIVATE, WA_CLICKACTIVE, TRUE},
    {"init dialog", WM_INITDIALOG, 0, FALSE},
    {"edit change", WM_COMMAND, MAKEWPARAM(IDC_UPPER_BOX, EN_CHANGE), FALSE},
    {"click of an unknown id", WM_COMMAND, MAKEWPARAM(999, BN_CLICKED), FALSE},
    {"click of encode", WM_COMMAND, MAKEWPARAM(IDC_ENCODE_BUTTON, BN_CLICKED), FALSE},
    {"minimise", WM_SYSCOMMAND, SC_MINIMIZE, FALSE},
    {"edit colour", WM_CTLCOLOREDIT, 0, FALSE},
    {"button colour", WM_CTLCOLORBTN, 0, FALSE},
    {"dialog colour", WM_CTLCOLORDLG, 0, FALSE},
    {"close", WM_CLOSE, 0, FALSE},
    {"system close", WM_SYSCOMMAND, SC_CLOSE, TRUE},
};

TEST_F(InProcessDialogTest, ProcedureAnswersEachMessageAsHandledOrNot) {
  for (const AnswerCase& row : kAnswers) {
    SCOPED_TRACE(row.name);
    if (row.message == WM_SYSCOMMAND && row.wparam == SC_CLOSE) {
      EXPECT_EQ(ConverterDialogProc(dialog_, row.message, row.wparam, 0), row.expected);
      EXPECT_FALSE(IsWindow(dialog_)) << "SC_CLOSE ends the dialog";
      continue;
    }
    // The direct call bypasses the dialog manager's default handling, so a FALSE answer to
    // WM_CLOSE or SC_MINIMIZE has no further effect on the window.
    EXPECT_EQ(ConverterDialogProc(dialog_, row.message, row.wparam, 0), row.expected);
    EXPECT_TRUE(IsWindow(dialog_));
  }
}

TEST_F(InProcessDialogTest, OnlyButtonClicksRunCommands) {
  SetWindowTextA(Box(IDC_UPPER_BOX), "abc");
  SetWindowTextA(Box(IDC_LOWER_BOX), "lower");
  // MAKEWPARAM puts the control id in the low word and the notification code in the high word.
  // Here the id is right and the code is wrong; with 999 below it is the other way round.
  ConverterDialogProc(dialog_, WM_COMMAND, MAKEWPARAM(IDC_ENCODE_BUTTON, EN_CHANGE), 0);
  ConverterDialogProc(dialog_, WM_COMMAND, MAKEWPARAM(IDC_ENCODE_BUTTON, BN_DOUBLECLICKED), 0);
  ConverterDialogProc(dialog_, WM_COMMAND, MAKEWPARAM(999, BN_CLICKED), 0);
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), "lower");
  EXPECT_EQ(TextOf(Box(IDC_UPPER_BOX)), "abc");
  // The same id with BN_CLICKED does encode, which shows that the earlier messages were ignored
  // for their code.
  Click(dialog_, IDC_ENCODE_BUTTON);
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), "CHR$(97, 98, 99)");
  Click(dialog_, IDC_EXIT_BUTTON);
  EXPECT_FALSE(IsWindow(dialog_));
}

TEST_F(InProcessDialogTest, MissingBoxReadsEmptyAndTakesNothing) {
  SetWindowTextA(Box(IDC_LOWER_BOX), "CHR$(72, 105)");
  // From here GetDlgItem finds no window for this id, so the two clicks write to and read from a
  // missing box.
  DestroyWindow(Box(IDC_UPPER_BOX));
  Click(dialog_, IDC_DECODE_BUTTON);  // decode into the missing upper box
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), "CHR$(72, 105)");
  Click(dialog_, IDC_ENCODE_BUTTON);  // encode the missing upper box: the empty text
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), "");
}

TEST_F(InProcessDialogTest, BoxesHaveNoTextLimitOfTheProgramsOwn) {
  // 46,000 bytes, beyond the 32,767 a user may type into an edit box. Short
  // lines both ways: Wine's edit control wraps one long line very slowly.
  // After C, H, R, $, ( and ) are dropped, "10\r\n72" is one field (10).
  std::string lower, expected = "H";
  // Each pass adds 23 bytes to the input. The 72 of every line but the first is lost in the field
  // begun by the previous line's 10, so H appears once and each line yields only i, CR and LF:
  // 6,001 bytes in all.
  for (int line = 0; line < 2000; ++line) {
    lower += "CHR$(72, 105, 13, 10)\r\n";
    expected += "i\r\n";
  }
  ASSERT_TRUE(SetWindowTextA(Box(IDC_LOWER_BOX), lower.c_str()));
  Click(dialog_, IDC_DECODE_BUTTON);
  EXPECT_EQ(TextOf(Box(IDC_UPPER_BOX)), expected);
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), lower);
}

// What a message box owned by the dialog showed.
struct MessageBoxSeen {
  // Stays false when the wait for a box timed out; the other fields then keep their defaults.
  bool appeared = false;
  std::string title, text;
  std::vector<std::string> buttons;
  HICON icon = nullptr;
  // A modal box disables its owner while it is open.
  bool owner_disabled = false;
};

// From another thread, waits for the dialog's message box, records what it
// shows and dismisses it with OK; the dialog's own thread sits in the box's
// modal loop meanwhile.
class MessageBoxCloser {
 public:
  // Watching starts at construction, so the closer has to exist before the click that opens the
  // box: that click does not return until the box is dismissed.
  explicit MessageBoxCloser(HWND owner) : thread_([this, owner] { Watch(owner); }) {}
  // Call this exactly once. Destroying a thread that was not joined ends the program, and the join
  // is also what makes seen_ readable here without a lock.
  MessageBoxSeen Join() {
    thread_.join();
    return seen_;
  }

 private:
  void Watch(HWND owner) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindOwnedWindow(owner)) != nullptr; })) return;
    seen_.appeared = true;
    seen_.title = TextOf(box);
    seen_.owner_disabled = !IsWindowEnabled(owner);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::string class_name = ClassOf(child);
      const LONG style = GetWindowLongA(child, GWL_STYLE);
      if (!(style & WS_VISIBLE)) continue;
      // Window class names ignore case, so they are compared that way; 0 means equal.
      if (lstrcmpiA(class_name.c_str(), "Button") == 0) seen_.buttons.push_back(TextOf(child));
      if (lstrcmpiA(class_name.c_str(), "Static") != 0) continue;
      // The static control's type is a number in the low style bits, not a flag, so it is masked
      // out before the comparison. An SS_ICON control holds the picture, the others the message.
      if ((style & SS_TYPEMASK) == SS_ICON)
        seen_.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
      else
        seen_.text += TextOf(child);
    }
    // Comes last because the box and its children vanish once it is handled. It is posted so that
    // this thread does not wait for the answer.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }

  // Must stay declared before thread_: members are initialised in this order, and the new thread
  // may write here at once.
  MessageBoxSeen seen_;
  std::thread thread_;
};

// The mode is set again after LoadIconA, so a test that compares icons does not go on with a
// control word the load may have changed.
HICON StockIcon(LPCSTR name) {
  const HICON icon = LoadIconA(nullptr, name);
  SetConversionFpuMode();
  return icon;
}

TEST_F(InProcessDialogTest, InformationBoxShowsTheTextAndReloadsTheControlWord) {
  MessageBoxCloser closer(dialog_);
  LoadControlWord(kDoublePrecisionWord);
  Click(dialog_, IDC_INFO_BUTTON);  // returns once the box is dismissed
  // Read straight after the click, before other calls could change the word.
  const std::uint16_t word = ReadFpuControlWord();
  SetConversionFpuMode();
  // Joined before the first ASSERT, whose early return would destroy a thread still joinable and
  // end the program.
  const MessageBoxSeen seen = closer.Join();
  ASSERT_TRUE(seen.appeared) << "no information box appeared";

  EXPECT_EQ(word, kConversionWordReadBack);
  EXPECT_EQ(seen.title, kInformationTitle);
  EXPECT_EQ(seen.text, kInformationText);
  EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(seen.icon, StockIcon(IDI_INFORMATION));
  EXPECT_TRUE(seen.owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(dialog_));
}

struct OutOfMemoryCase {
  const char* name;
  int button;
  const char* upper;
  const char* lower;
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages.
void PrintTo(const OutOfMemoryCase& row, std::ostream* out) { *out << row.name; }
class InProcessOutOfMemoryTest : public InProcessDialogTest,
                                 public ::testing::WithParamInterface<OutOfMemoryCase> {};

// Texts longer than a short string's inline room, so that reading a box or
// building the result needs memory.
TEST_P(InProcessOutOfMemoryTest, BothBoxesKeepTheirTextsAndTheUserIsTold) {
  const OutOfMemoryCase& row = GetParam();
  SetWindowTextA(Box(IDC_UPPER_BOX), row.upper);
  SetWindowTextA(Box(IDC_LOWER_BOX), row.lower);
  MessageBoxCloser closer(dialog_);
  using glyphmill::testing::FailAllocationsFrom;
  const int refused_before = FailAllocationsFrom::Refused();
  {
    // The inner scope limits the failure to the click, since the lines after it build strings
    // again.
    const FailAllocationsFrom failing;
    Click(dialog_, row.button);
  }
  const MessageBoxSeen seen = closer.Join();
  // Proves that an allocation was refused; otherwise a click that did nothing would also leave
  // both boxes unchanged. Comparing with the earlier count keeps the cases independent.
  EXPECT_GT(FailAllocationsFrom::Refused(), refused_before);
  EXPECT_EQ(TextOf(Box(IDC_UPPER_BOX)), row.upper);
  EXPECT_EQ(TextOf(Box(IDC_LOWER_BOX)), row.lower);
  ASSERT_TRUE(seen.appeared) << "the failure was not reported";
  EXPECT_EQ(seen.title, kDialogTitle);
  EXPECT_EQ(seen.text, "Not enough memory for this conversion. Both boxes keep their texts.");
  EXPECT_EQ(seen.icon, StockIcon(IDI_ERROR));
  EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
}

INSTANTIATE_TEST_SUITE_P(Commands, InProcessOutOfMemoryTest,
                         ::testing::Values(OutOfMemoryCase{"Encode", IDC_ENCODE_BUTTON,
                                                           "Hello, world", "lower box text"},
                                           OutOfMemoryCase{"Decode", IDC_DECODE_BUTTON,
                                                           "upper box text",
                                                           "CHR$(72, 101, 108, 108, 111)"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(InProcessLoopTest, ReturnsAtOnceWithoutADialog) {
  RunConverterDialog(nullptr);
  SUCCEED();
}

// A close sent from another thread destroys the dialog inside PeekMessageA;
// nothing may be left in the queue to wake the loop.
struct CloseCase {
  const char* name;
  UINT message;
  WPARAM wparam;
};
void PrintTo(const CloseCase& row, std::ostream* out) { *out << row.name; }
class InProcessLoopCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(InProcessLoopCloseTest, LoopEndsWhenAnotherThreadClosesTheDialog) {
  const HWND dialog = BuildConverterDialog();
  ASSERT_NE(dialog, nullptr);
  // Manual-reset, so the signal stays set even if it comes before the other thread starts to wait.
  HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // RunConverterDialog occupies the test's thread, so this one both closes the dialog and watches
  // that the loop ends.
  std::thread other([&] {
    if (WaitUntil([&] { return IsWindowVisible(dialog) != FALSE; })) {
      Sleep(100);  // let the loop drain its queue and poll empty
      SendMessageA(dialog, GetParam().message, GetParam().wparam, 0);
    }
    if (WaitForSingleObject(returned, 10000) != WAIT_OBJECT_0) {
      std::fprintf(stderr,
                   "FAILED: RunConverterDialog kept polling after %s destroyed the dialog\n",
                   GetParam().name);
      std::fflush(stderr);
      // Ends the whole process, because a thread stuck in the loop cannot be made to return and
      // the test would hang.
      ExitProcess(1);
    }
  });
  RunConverterDialog(dialog);
  // Signalled before the join, or the other thread would wait out its ten seconds and end the
  // process. The handle is closed only after the join, as that thread waits on it.
  SetEvent(returned);
  other.join();
  CloseHandle(returned);
  EXPECT_FALSE(IsWindow(dialog));
}

INSTANTIATE_TEST_SUITE_P(Closes, InProcessLoopCloseTest,
                         ::testing::Values(CloseCase{"SystemClose", WM_SYSCOMMAND, SC_CLOSE},
                                           CloseCase{"ExitCommand", WM_COMMAND,
                                                     MAKEWPARAM(IDC_EXIT_BUTTON, BN_CLICKED)}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace glyphmill::win32
