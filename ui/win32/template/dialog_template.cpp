#include "dialog_template.h"

#include <string_view>
#include <utility>

#include "glyphmill/dialog_layout.h"

namespace glyphmill::win32 {
namespace {

class TemplateWriter {
 public:
  void Word(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void DoubleWord(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  // The layout's strings are ASCII, so each byte is its own UTF-16 unit.
  void Utf16(std::string_view ascii) {
    for (const char c : ascii) Word(static_cast<std::uint8_t>(c));
    Word(0);
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}
static_assert(IsAscii(kDialogTitle) && IsAscii(kDialogFontFace));

}  // namespace

std::vector<std::uint8_t> BuildDialogTemplate() {
  TemplateWriter out;
  out.DoubleWord(kDialogTemplateStyle);
  out.DoubleWord(0);  // extended style
  out.Word(0);        // items: the controls are created once the dialog exists
  out.Short(-1);      // x and y: DS_CENTER places the dialog
  out.Short(-1);
  out.Short(kDialogWidth);
  out.Short(kDialogHeight);
  out.Word(0);  // no menu
  out.Word(0);  // the system's dialog class
  out.Utf16(kDialogTitle);
  out.Word(static_cast<std::uint16_t>(kDialogFontPoints));
  out.Utf16(kDialogFontFace);
  return out.Take();
}

}  // namespace glyphmill::win32
