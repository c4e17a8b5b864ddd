// Real keys through SendInput: mnemonics, Space, Tab order, Enter and typing.
#include <string>

#include "dialog_fixture.h"

namespace glyphmill::testing {
namespace {

using KeyboardTest = DialogTest;

TEST_F(KeyboardTest, AltTEncodesAndAltCDecodes) {
  SetText(kUpperBox, "abc");
  ASSERT_TRUE(PressChord(dialog_, {VK_MENU, 'T'}));
  EXPECT_TRUE(WaitForText(kLowerBox, "CHR$(97, 98, 99)")) << Text(kLowerBox);
  SetText(kLowerBox, "CHR$(72, 105)");
  ASSERT_TRUE(PressChord(dialog_, {VK_MENU, 'C'}));
  EXPECT_TRUE(WaitForText(kUpperBox, "Hi")) << Text(kUpperBox);
}

TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
  ASSERT_TRUE(WaitForFocus(kUpperBox));
  ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
  ASSERT_TRUE(WaitForFocus(kEncodeButton));
  SetText(kUpperBox, "A");
  ASSERT_TRUE(PressChord(dialog_, {VK_SPACE}));
  EXPECT_TRUE(WaitForText(kLowerBox, "CHR$(65)"));

  ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
  ASSERT_TRUE(WaitForFocus(kDecodeButton));
  SetText(kLowerBox, "CHR$(66)");
  ASSERT_TRUE(PressChord(dialog_, {VK_SPACE}));
  EXPECT_TRUE(WaitForText(kUpperBox, "B"));
}

TEST_F(KeyboardTest, TabAndShiftTabCycleOverTheFourButtonsOnly) {
  ASSERT_TRUE(WaitForFocus(kUpperBox));
  const int forward[] = {kEncodeButton, kDecodeButton, kInfoButton,
                         kExitButton,   kEncodeButton, kDecodeButton};
  for (const int id : forward) {
    ASSERT_TRUE(PressChord(dialog_, {VK_TAB}));
    EXPECT_TRUE(WaitForFocus(id)) << "Tab should reach " << id << ", focus is on "
                                  << GetDlgCtrlID(Focus());
  }
  const int backward[] = {kEncodeButton, kExitButton, kInfoButton, kDecodeButton, kEncodeButton};
  for (const int id : backward) {
    ASSERT_TRUE(PressChord(dialog_, {VK_SHIFT, VK_TAB}));
    EXPECT_TRUE(WaitForFocus(id)) << "Shift+Tab should reach " << id << ", focus is on "
                                  << GetDlgCtrlID(Focus());
  }
}

TEST_F(KeyboardTest, EnterInTheUpperBoxStartsANewLineAndRunsNoCommand) {
  SetText(kLowerBox, "lower");
  ASSERT_TRUE(WaitForFocus(kUpperBox));
  ASSERT_TRUE(TypeKeys(dialog_, "ab"));
  ASSERT_TRUE(PressChord(dialog_, {VK_RETURN}));
  ASSERT_TRUE(TypeKeys(dialog_, "c"));  // keys are handled in order: once c is in, Enter was
  EXPECT_TRUE(WaitForText(kUpperBox, "ab\r\nc")) << Text(kUpperBox);
  EXPECT_EQ(Text(kLowerBox), "lower");
  EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(KeyboardTest, EnterInTheLowerBoxStartsANewLineAndRunsNoCommand) {
  SetText(kUpperBox, "upper");
  ASSERT_TRUE(
      ClickAt(dialog_, CentreOf(Control(kLowerBox))));  // the boxes are reached with the mouse
  ASSERT_TRUE(WaitForFocus(kLowerBox));
  ASSERT_TRUE(TypeKeys(dialog_, "x"));
  ASSERT_TRUE(PressChord(dialog_, {VK_RETURN}));
  ASSERT_TRUE(TypeKeys(dialog_, "y"));
  EXPECT_TRUE(WaitForText(kLowerBox, "x\r\ny")) << Text(kLowerBox);
  EXPECT_EQ(Text(kUpperBox), "upper");
}

TEST_F(KeyboardTest, TypingIntoABoxRunsNoCommand) {
  SetText(kLowerBox, "CHR$(72, 105)");
  ASSERT_TRUE(WaitForFocus(kUpperBox));
  // Letters that are also the mnemonics, typed without Alt.
  ASSERT_TRUE(TypeKeys(dialog_, "Tcix Text"));
  EXPECT_TRUE(WaitForText(kUpperBox, "Tcix Text")) << Text(kUpperBox);
  EXPECT_EQ(Text(kLowerBox), "CHR$(72, 105)");
  EXPECT_TRUE(IsWindow(dialog_));
}

}  // namespace
}  // namespace glyphmill::testing
