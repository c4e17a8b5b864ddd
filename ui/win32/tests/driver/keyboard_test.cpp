// Real keys through SendInput: mnemonics, Space, Tab order, Enter and typing.
#include <string>

#include "dialog_fixture.h"

namespace glyphmill::win32::testing {
namespace {

using KeyboardTest = DialogTest;

// Both chords may be repeated by PressChord, since converting the same text again gives the same
// result.
TEST_F(KeyboardTest, AltTEncodesAndAltCDecodes) {
  SetText(IDC_UPPER_BOX, "abc");
  ASSERT_TRUE(PressChord(dialog_, {VK_MENU, 'T'}, Holds(IDC_LOWER_BOX, "CHR$(97, 98, 99)")))
      << "lower box \"" << Text(IDC_LOWER_BOX) << "\", upper box \"" << Text(IDC_UPPER_BOX)
      << "\", focus on " << GetDlgCtrlID(Focus());
  // New codes make the decode visible: 72 and 105 are "Hi", while the upper box still holds "abc"
  // from the first half.
  SetText(IDC_LOWER_BOX, "CHR$(72, 105)");
  ASSERT_TRUE(PressChord(dialog_, {VK_MENU, 'C'}, Holds(IDC_UPPER_BOX, "Hi")))
      << Text(IDC_UPPER_BOX);
}

TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
  ASSERT_TRUE(WaitForFocus(IDC_UPPER_BOX));
  ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
  ASSERT_TRUE(WaitForFocus(IDC_ENCODE_BUTTON));
  // Set only after the focus has reached the button; WM_SETTEXT changes the text and leaves the
  // focus where it is.
  SetText(IDC_UPPER_BOX, "A");
  ASSERT_TRUE(PressChord(dialog_, {VK_SPACE}));
  EXPECT_TRUE(WaitForText(IDC_LOWER_BOX, "CHR$(65)"));

  // The focus is still on the encode button after Space, so one Tab leads to the decode button.
  ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
  ASSERT_TRUE(WaitForFocus(IDC_DECODE_BUTTON));
  SetText(IDC_LOWER_BOX, "CHR$(66)");
  ASSERT_TRUE(PressChord(dialog_, {VK_SPACE}));
  EXPECT_TRUE(WaitForText(IDC_UPPER_BOX, "B"));
}

TEST_F(KeyboardTest, TabAndShiftTabCycleOverTheFourButtonsOnly) {
  ASSERT_TRUE(WaitForFocus(IDC_UPPER_BOX));
  // Six steps for four buttons: after the exit button the order must wrap to the encode button and
  // not stop at a box.
  const int forward[] = {IDC_ENCODE_BUTTON, IDC_DECODE_BUTTON, IDC_INFO_BUTTON,
                         IDC_EXIT_BUTTON,   IDC_ENCODE_BUTTON, IDC_DECODE_BUTTON};
  for (const int id : forward) {
    // Sent without `done`, because a repeated Tab would skip a control. Waiting for the focus
    // after each press keeps the steps apart.
    ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
    EXPECT_TRUE(WaitForFocus(id)) << "Tab should reach " << id << ", focus is on "
                                  << GetDlgCtrlID(Focus());
  }
  // Starts from the decode button, where the forward run ended. The second step wraps from the
  // first button to the last.
  const int backward[] = {IDC_ENCODE_BUTTON, IDC_EXIT_BUTTON, IDC_INFO_BUTTON, IDC_DECODE_BUTTON,
                          IDC_ENCODE_BUTTON};
  for (const int id : backward) {
    ASSERT_TRUE(PressChord(dialog_, {VK_SHIFT, VK_TAB}));
    EXPECT_TRUE(WaitForFocus(id)) << "Shift+Tab should reach " << id << ", focus is on "
                                  << GetDlgCtrlID(Focus());
  }
}

// In a dialog Enter normally runs the default command; here the edit box must take it as a line
// break, which its text shows as "\r\n".
TEST_F(KeyboardTest, EnterInTheUpperBoxStartsANewLineAndRunsNoCommand) {
  SetText(IDC_LOWER_BOX, "lower");
  ASSERT_TRUE(WaitForFocus(IDC_UPPER_BOX));
  ASSERT_TRUE(TypeKeys(dialog_, "ab"));
  ASSERT_TRUE(PressChord(dialog_, {VK_RETURN}));
  ASSERT_TRUE(TypeKeys(dialog_, "c"));  // keys are handled in order: once c is in, Enter was
  EXPECT_TRUE(WaitForText(IDC_UPPER_BOX, "ab\r\nc")) << Text(IDC_UPPER_BOX);
  // Had Enter run the encode command, this text would have been replaced; had it run the exit
  // command, the dialog would be gone.
  EXPECT_EQ(Text(IDC_LOWER_BOX), "lower");
  EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(KeyboardTest, EnterInTheLowerBoxStartsANewLineAndRunsNoCommand) {
  SetText(IDC_UPPER_BOX, "upper");
  // The boxes are reached with the mouse.
  ASSERT_TRUE(ClickAt(dialog_, CentreOf(Control(IDC_LOWER_BOX)),
                      [&] { return Focus() == Control(IDC_LOWER_BOX); }));
  // The click above waited until the lower box had the focus, so these keys cannot land in the
  // upper box.
  ASSERT_TRUE(TypeKeys(dialog_, "x"));
  ASSERT_TRUE(PressChord(dialog_, {VK_RETURN}));
  ASSERT_TRUE(TypeKeys(dialog_, "y"));
  EXPECT_TRUE(WaitForText(IDC_LOWER_BOX, "x\r\ny")) << Text(IDC_LOWER_BOX);
  EXPECT_EQ(Text(IDC_UPPER_BOX), "upper");
}

// The lower box holds a valid list, so that a decode started by mistake would show: the upper box
// would then read "Hi" in place of the typed text.
TEST_F(KeyboardTest, TypingIntoABoxRunsNoCommand) {
  SetText(IDC_LOWER_BOX, "CHR$(72, 105)");
  ASSERT_TRUE(WaitForFocus(IDC_UPPER_BOX));
  // Letters that are also the mnemonics, typed without Alt.
  ASSERT_TRUE(TypeKeys(dialog_, "Tcix Text"));
  EXPECT_TRUE(WaitForText(IDC_UPPER_BOX, "Tcix Text")) << Text(IDC_UPPER_BOX);
  // An encode started by a plain T would have overwritten this box.
  EXPECT_EQ(Text(IDC_LOWER_BOX), "CHR$(72, 105)");
  EXPECT_TRUE(IsWindow(dialog_));
}

}  // namespace
}  // namespace glyphmill::win32::testing
