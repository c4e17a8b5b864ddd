#pragma once
// The converter dialog's fixed texts, controls and layout in dialog units,
// shared by every front end so that they all show the same dialog.

#include <array>
#include <cstdint>
#include <string_view>

namespace glyphmill {

inline constexpr int IDC_ENCODE_BUTTON = 120;
inline constexpr int IDC_DECODE_BUTTON = 121;
inline constexpr int IDC_INFO_BUTTON = 122;
inline constexpr int IDC_UPPER_BOX = 130;
inline constexpr int IDC_LOWER_BOX = 131;
inline constexpr int IDC_EXIT_BUTTON = 2;  // the system's IDCANCEL

inline constexpr std::string_view kDialogTitle = "Glyphmill";
inline constexpr std::string_view kDialogFontFace = "MS Sans Serif";
inline constexpr int kDialogFontPoints = 8;
inline constexpr int kDialogWidth = 255;  // dialog units
inline constexpr int kDialogHeight = 94;

inline constexpr std::string_view kInformationTitle = "Information";
inline constexpr std::string_view kInformationText =
    "Text in upper textbox can be converted to CHR$(..) in lower,\r\n"
    "ready for copying. Lower textbox can convert from CHR$(..)\r\n"
    "to text in upper. Use right-click menu in textboxes to copy, etc.\r\n"
    "\r\n"
    "That's all, folks..  :-)";
static_assert(kInformationText.size() == 215);

enum class ControlKind { kEditBox, kButton };

struct ControlSpec {
  int id;
  std::string_view name;  // the id's name, e.g. "IDC_UPPER_BOX"
  ControlKind kind;
  std::string_view text;
  int x, y, width, height;  // dialog units
  std::uint32_t style;
  std::uint32_t extended_style;
};

inline constexpr std::uint32_t kEditBoxStyle = 0x50201144;
inline constexpr std::uint32_t kEditBoxExtendedStyle = 0x00000200;
inline constexpr std::uint32_t kButtonStyle = 0x50010000;

// In creation order, which is also the keyboard order.
inline constexpr std::array<ControlSpec, 6> kControls = {{
    {IDC_UPPER_BOX, "IDC_UPPER_BOX", ControlKind::kEditBox, "", 4, 4, 180, 40, kEditBoxStyle,
     kEditBoxExtendedStyle},
    {IDC_ENCODE_BUTTON, "IDC_ENCODE_BUTTON", ControlKind::kButton, "&Text to CHR$", 190, 5, 60, 14,
     kButtonStyle, 0},
    {IDC_LOWER_BOX, "IDC_LOWER_BOX", ControlKind::kEditBox, "", 4, 50, 180, 40, kEditBoxStyle,
     kEditBoxExtendedStyle},
    {IDC_DECODE_BUTTON, "IDC_DECODE_BUTTON", ControlKind::kButton, "&CHR$ to Text", 190, 50, 60, 14,
     kButtonStyle, 0},
    {IDC_INFO_BUTTON, "IDC_INFO_BUTTON", ControlKind::kButton, "&Info", 190, 76, 30, 14,
     kButtonStyle, 0},
    {IDC_EXIT_BUTTON, "IDCANCEL", ControlKind::kButton, "E&xit", 220, 76, 30, 14, kButtonStyle, 0},
}};

}  // namespace glyphmill
