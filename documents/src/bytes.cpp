/*
 * Turns names from a document into text fit for output, either by converting UTF-16LE to UTF-8 or
 * by escaping bytes of unknown encoding.
 */
#include "bytes.h"

#include "glyphmill/utf8_append.h"

namespace glyphmill::documents::detail {

std::string Utf16ToUtf8(std::string_view utf16le) {
  std::string out;
  // An odd last byte is dropped, which keeps every U16 read within bounds.
  const std::size_t units = utf16le.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t unit = U16(utf16le, 2 * i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = U16(utf16le, 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
    AppendUtf8(unit, out);
  }
  return out;
}

std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr std::size_t kMost = 80;
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < kMost; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The backslash is escaped too, as \x5c, so a \x in the result can only begin an escape.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  if (bytes.size() > kMost) out += "...";
  return out;
}

}  // namespace glyphmill::documents::detail
