// The information box as the user sees it, opened by a click and by Alt+I.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "screenshot.h"

namespace glyphmill::win32::testing {
namespace {

class InformationBoxTest : public DialogTest {
 protected:
  // The visible window that the dialog owns, once it appears.
  HWND WaitForBox() const {
    HWND box = nullptr;
    // The handle is assigned inside the condition, so it is still null when the wait runs out.
    WaitUntil([&] { return (box = FindOwnedWindow(dialog_)) != nullptr; });
    return box;
  }

  struct Contents {
    std::string text;
    std::vector<HWND> buttons;
    int icons = 0;
  };
  // Looks at direct children only and skips hidden ones. Icons are Static controls too, so the
  // style type tells them from text; several text controls would be joined in child order.
  static Contents ContentsOf(HWND box) {
    Contents contents;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const LONG style = GetWindowLongA(child, GWL_STYLE);
      if (!(style & WS_VISIBLE)) continue;
      const std::string class_name = ClassOf(child);
      // Compared without regard to case, as window class names are case-insensitive.
      if (lstrcmpiA(class_name.c_str(), "Button") == 0) contents.buttons.push_back(child);
      if (lstrcmpiA(class_name.c_str(), "Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON)
          ++contents.icons;
        else
          contents.text += TextOf(child);
      }
    }
    return contents;
  }
};

TEST_F(InformationBoxTest, ShowsTitleTextIconAndOneOkButton) {
  ClickButton(IDC_INFO_BUTTON);
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no information box appeared";
  EXPECT_EQ(TextOf(box), kInformationTitle);
  EXPECT_EQ(ClassOf(box), "#32770");
  const Contents contents = ContentsOf(box);
  EXPECT_EQ(contents.text, kInformationText);
  EXPECT_EQ(contents.icons, 1);
  // Has to be an ASSERT, because the next lines read buttons[0].
  ASSERT_EQ(contents.buttons.size(), 1u);
  EXPECT_EQ(TextOf(contents.buttons[0]), "OK");
  EXPECT_EQ(GetDlgCtrlID(contents.buttons[0]), IDOK);

  Settle(200);  // let it paint before the picture is taken
  RECT frame{}, box_frame{};
  GetWindowRect(dialog_, &frame);
  GetWindowRect(box, &box_frame);
  // The picture covers the smallest rectangle that holds both the dialog and the box.
  UnionRect(&frame, &frame, &box_frame);
  EXPECT_TRUE(SaveScreenshot(frame, "information.bmp"));

  ASSERT_TRUE(PressChord(box, {VK_RETURN}, [box] { return !IsWindow(box); }));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(InformationBoxTest, DialogTakesNoInputWhileTheBoxIsOpen) {
  SetText(IDC_UPPER_BOX, "abc");
  SetText(IDC_LOWER_BOX, "lower");
  // The wait for an owned window keeps the chord from being pressed again once the box is there.
  ASSERT_TRUE(
      PressChord(dialog_, {VK_MENU, 'I'}, [this] { return FindOwnedWindow(dialog_) != nullptr; }));
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "Alt+I opened no information box";
  // A modal box disables its owner, which is what keeps mouse and keyboard input from the dialog.
  EXPECT_FALSE(IsWindowEnabled(dialog_));

  // A click on the encode button, its mnemonic and Escape for the dialog all
  // go nowhere while the box is open.
  ClickAt(box, CentreOf(Control(IDC_ENCODE_BUTTON)));
  SetForegroundWindow(dialog_);
  PressChord(box, {VK_MENU, 'T'});
  PressChord(box, {VK_MENU, 'X'});
  // Nothing can be waited for when nothing should happen, so input that did get through is given
  // time to show its effect before the checks.
  Settle();
  EXPECT_TRUE(IsWindow(box));
  EXPECT_EQ(Text(IDC_LOWER_BOX), "lower");

  // OK has the focus.
  ASSERT_TRUE(PressChord(box, {VK_SPACE}, [box] { return !IsWindow(box); }));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  // The owner is enabled again as part of closing the box, and this is checked apart from the box
  // being gone.
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog_) != FALSE; }));
  Settle();
  EXPECT_TRUE(IsWindow(dialog_));
  EXPECT_EQ(Text(IDC_UPPER_BOX), "abc");
  EXPECT_EQ(Text(IDC_LOWER_BOX), "lower");
}

// The decode runs after the box has closed, so it shows the arithmetic state the box leaves
// behind. A 53-bit double cannot tell 97.49999999999999999 from 97.5, which rounds to 98, "b".
// With a 64-bit mantissa the steps near 97 are about 7e-18, so the value stays below 97.5 and
// gives 97, "a".
TEST_F(InformationBoxTest, ConversionsAfterTheBoxKeepSixtyFourBitPrecision) {
  ClickButton(IDC_INFO_BUTTON);
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PressChord(box, {VK_RETURN}, [box] { return !IsWindow(box); }));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  SetText(IDC_LOWER_BOX, "CHR$(97.49999999999999999)");
  ClickButton(IDC_DECODE_BUTTON);
  EXPECT_TRUE(WaitForText(IDC_UPPER_BOX, "a")) << Text(IDC_UPPER_BOX);
}

}  // namespace
}  // namespace glyphmill::win32::testing
