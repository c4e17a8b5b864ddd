#include "text_sink.h"

#include "utf8.h"

namespace glyphmill::notations {

void TextSink::Lone(std::size_t offset) {
  throw InputFailure{offset, "a surrogate without its other half, which is no character of UTF-8"};
}

void TextSink::Utf16(std::uint32_t unit, std::size_t offset) {
  if (high_ != 0) {
    if (unit < 0xDC00 || unit > 0xDFFF) Lone(high_offset_);
    AppendUtf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), *out_);
    high_ = 0;
    return;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
    high_offset_ = offset;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) Lone(offset);
  AppendUtf8(unit, *out_);
}

void TextSink::CodePoint(std::uint32_t code_point, std::size_t offset) {
  Settle();
  if (IsSurrogate(code_point)) {
    throw InputFailure{offset, "a surrogate code point, which is no character of UTF-8"};
  }
  AppendUtf8(code_point, *out_);
}

}  // namespace glyphmill::notations
