// What a user and another program see of the dialog before touching it.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "dialog_fixture.h"

namespace glyphmill::win32::testing {
namespace {

using LayoutTest = DialogTest;

TEST_F(LayoutTest, TopLevelDialogWithCaptionAndNoOwner) {
  EXPECT_EQ(TextOf(dialog_), kDialogTitle);
  EXPECT_EQ(ClassOf(dialog_), "#32770");
  // A top-level window has the desktop as its parent, and an owner is a separate relation, so both
  // are asked.
  EXPECT_EQ(GetWindow(dialog_, GW_OWNER), nullptr);
  EXPECT_EQ(GetAncestor(dialog_, GA_PARENT), GetDesktopWindow());
}

TEST_F(LayoutTest, CanBeMinimisedButNotMaximisedOrResized) {
  const auto style = static_cast<std::uint32_t>(GetWindowLongA(dialog_, GWL_STYLE));
  // Adds the whole style in hexadecimal to each failure message below, as the masked values alone
  // do not show it.
  SCOPED_TRACE(::testing::Message() << "style 0x" << std::hex << style);
  constexpr std::uint32_t kMustHave = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
  // Compared with the full mask, not with zero: WS_CAPTION is itself two bits, and one of them
  // alone would be no caption.
  EXPECT_EQ(style & kMustHave, kMustHave);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP | WS_CHILD | WS_DISABLED), 0u);
  // The low 16 bits belong to the window class, here the DS_ styles. Equality also catches a bit
  // too many.
  EXPECT_EQ(style & 0xFFFF,
            static_cast<std::uint32_t>(DS_CENTER | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK));

  // No sizing border anywhere on the frame.
  RECT frame{};
  GetWindowRect(dialog_, &frame);
  // The right and bottom of a window rectangle lie just outside it, hence the - 1. The points are
  // the middles of the left, right and bottom edges and the bottom right corner.
  const POINT edges[] = {{frame.left, (frame.top + frame.bottom) / 2},
                         {frame.right - 1, (frame.top + frame.bottom) / 2},
                         {(frame.left + frame.right) / 2, frame.bottom - 1},
                         {frame.right - 1, frame.bottom - 1}};
  for (const POINT& edge : edges) {
    const LRESULT hit = SendMessageA(dialog_, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y));
    // The hit codes of all sizing borders and corners lie from HTSIZEFIRST to HTSIZELAST.
    EXPECT_TRUE(hit < HTSIZEFIRST || hit > HTSIZELAST)
        << "hit test " << hit << " at " << edge.x << "," << edge.y;
  }

  SendMessageA(dialog_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(dialog_) != FALSE; }));
  SendMessageA(dialog_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(dialog_) == FALSE; }));
}

TEST_F(LayoutTest, CentredInTheWorkArea) {
  RECT work{}, frame{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  GetWindowRect(dialog_, &frame);
  // The sums are twice the centres, so nothing is lost by halving, and a difference of 2 allows
  // one pixel. A frame from 311 to 712 in a work area from 0 to 1024 gives 1023 against 1024 and
  // passes.
  EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);
}

// The look written out by hand, as the check of the layout table that the
// program builds from; ids, order and texts are the table's own.
struct ChildCase {
  int id;
  const char* class_name;
  int x, y, width, height;  // dialog units
  std::uint32_t style, extended_style;
};
// The rows must stand in the order of kControls, as the test below pairs the two tables and the
// real child windows by index.
const ChildCase kChildren[] = {
    {IDC_UPPER_BOX, "Edit", 4, 4, 180, 40, 0x50201144, 0x200},
    {IDC_ENCODE_BUTTON, "Button", 190, 5, 60, 14, 0x50010000, 0},
    {IDC_LOWER_BOX, "Edit", 4, 50, 180, 40, 0x50201144, 0x200},
    {IDC_DECODE_BUTTON, "Button", 190, 50, 60, 14, 0x50010000, 0},
    {IDC_INFO_BUTTON, "Button", 190, 76, 30, 14, 0x50010000, 0},
    {IDC_EXIT_BUTTON, "Button", 220, 76, 30, 14, 0x50010000, 0},
};
static_assert(std::size(kChildren) == kControls.size());

// The dialog base units that map its 255 x 94 dialog-unit client area onto
// the pixels it has: MapDialogRect does not work across processes in Wine.
bool FindBaseUnits(HWND dialog, SIZE& base) {
  RECT client{};
  GetClientRect(dialog, &client);
  // Tries each base until the width comes out exactly: with 8, 255 * 8 / 4 gives 510 pixels. One
  // step of the base changes the width by almost 64 pixels and the height by almost 12, so at most
  // one base fits each. Reaching 64 means that none did.
  for (base.cx = 1; base.cx < 64 && MulDiv(kDialogWidth, base.cx, 4) != client.right; ++base.cx) {
  }
  for (base.cy = 1; base.cy < 64 && MulDiv(kDialogHeight, base.cy, 8) != client.bottom; ++base.cy) {
  }
  return base.cx < 64 && base.cy < 64;
}

TEST_F(LayoutTest, ChildrenInKeyboardOrderWithClassIdTextStyleAndRectangle) {
  SIZE base{};
  ASSERT_TRUE(FindBaseUnits(dialog_, base));
  std::vector<HWND> children;
  // The sibling order of the children is also the order in which Tab visits them, so this walk
  // checks the keyboard order.
  for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  // Must stop the test on a mismatch, since the loop uses one index for all the tables.
  ASSERT_EQ(children.size(), std::size(kChildren));

  for (std::size_t i = 0; i < children.size(); ++i) {
    const ChildCase& row = kChildren[i];
    const HWND child = children[i];
    SCOPED_TRACE(::testing::Message() << "control " << row.id);
    EXPECT_EQ(row.id, kControls[i].id);
    EXPECT_EQ(GetDlgCtrlID(child), kControls[i].id);
    EXPECT_EQ(lstrcmpiA(ClassOf(child).c_str(), row.class_name), 0) << ClassOf(child);
    EXPECT_EQ(TextOf(child), kControls[i].text);
    EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongA(child, GWL_STYLE)), row.style);
    EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLongA(child, GWL_EXSTYLE)), row.extended_style);

    RECT rect{};
    GetWindowRect(child, &rect);
    // The count of 2 converts the rectangle as two points, from screen to client coordinates of
    // the dialog.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, MulDiv(row.x, base.cx, 4));
    EXPECT_EQ(rect.top, MulDiv(row.y, base.cy, 8));
    // The far edge is scaled as one sum and not as position plus scaled width. With a base of 7
    // the information button ends at 220 * 7 / 4 = 385, just where the exit button begins;
    // rounding 190 and 30 apart would give 333 + 53 = 386.
    EXPECT_EQ(rect.right, MulDiv(row.x + row.width, base.cx, 4));
    EXPECT_EQ(rect.bottom, MulDiv(row.y + row.height, base.cy, 8));
  }
}

TEST_F(LayoutTest, StartsWithEmptyBoxesAndTheFocusInTheUpperBox) {
  EXPECT_EQ(Text(IDC_UPPER_BOX), "");
  EXPECT_EQ(Text(IDC_LOWER_BOX), "");
  // The focus is waited for, as it may arrive only after the dialog has become visible.
  EXPECT_TRUE(WaitForFocus(IDC_UPPER_BOX)) << "focus is on control " << GetDlgCtrlID(Focus());
}

}  // namespace
}  // namespace glyphmill::win32::testing
