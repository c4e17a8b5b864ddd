#include "dialog_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace glyphmill::win32 {
namespace {

// Written out field by field from the DLGTEMPLATE layout, little-endian.
const std::vector<std::uint8_t> kExpectedTemplate = {
    0x54, 0x08, 0xCA, 0x00,  // style 0x00CA0854
    0x00, 0x00, 0x00, 0x00,  // extended style
    0x00, 0x00,              // no items
    0xFF, 0xFF, 0xFF, 0xFF,  // x = y = -1
    0xFF, 0x00, 0x5E, 0x00,  // cx = 255, cy = 94
    0x00, 0x00,              // no menu
    0x00, 0x00,              // dialog class
    'G',  0,    'l',  0,    'y', 0, 'p',  0,    'h', 0, 'm', 0, 'i', 0,
    'l',  0,    'l',  0,    0,   0, 0x08, 0x00,  // 8 point
    'M',  0,    'S',  0,    ' ', 0, 'S',  0,    'a', 0, 'n', 0, 's', 0,
    ' ',  0,    'S',  0,    'e', 0, 'r',  0,    'i', 0, 'f', 0, 0,   0,
};

TEST(DialogTemplateTest, BytesMatchTheLayoutFieldByField) {
  const std::vector<std::uint8_t> bytes = BuildDialogTemplate();
  ASSERT_EQ(bytes.size(), 72u);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(bytes[i], kExpectedTemplate[i]) << "byte " << i;
  }
}

TEST(DialogTemplateTest, StyleHasNoPopupFrameVisibilityMaximiseOrSizing) {
  constexpr std::uint32_t kPopup = 0x80000000, kVisible = 0x10000000, kModalFrame = 0x80,
                          kMaximizeBox = 0x00010000, kThickFrame = 0x00040000;
  EXPECT_EQ(kDialogTemplateStyle & (kPopup | kVisible | kModalFrame | kMaximizeBox | kThickFrame),
            0u);
}

}  // namespace
}  // namespace glyphmill::win32
