#include "glyphmill/decode_codes.h"

#include <array>

#include "code_range.h"

namespace glyphmill {
namespace {

// The six characters of "CHR$()", dropped wherever they stand.
constexpr std::array<bool, 256> kRemoved = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {'C', 'H', 'R', '$', '(', ')'}) table[c] = true;
  return table;
}();

bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// A field of one to three digits followed directly by the delimiter ", ", the
// common case, read without the general reader. Returns the bytes consumed
// (digits and delimiter) or 0 when the field has another shape.
std::size_t ReadShortField(const unsigned char* p, const unsigned char* end, unsigned& value) {
  std::size_t digits = 0;
  value = 0;
  while (digits < 3 && p + digits < end && IsDigit(p[digits])) {
    value = value * 10 + (p[digits] - '0');
    ++digits;
  }
  if (digits == 0 || end - (p + digits) < 2 || p[digits] != ',' || p[digits + 1] != ' ') return 0;
  return digits + 2;
}

}  // namespace

void CodeDecoder::EmitField(std::string& out) {
  out.push_back(static_cast<char>(CodeOfValue(field_.Value())));
  field_.Reset();
}

void CodeDecoder::Feed(std::string_view chunk, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const auto* const end = p + chunk.size();
  while (p < end) {
    if (!comma_pending_ && field_.AtStart()) {
      unsigned value = 0;
      if (const std::size_t used = ReadShortField(p, end, value); used != 0) {
        out.push_back(static_cast<char>(CodeOfSmallInteger(value)));
        any_cleaned_ = true;
        p += used;
        continue;
      }
    }
    const unsigned char byte = *p++;
    if (kRemoved[byte]) continue;
    any_cleaned_ = true;
    if (comma_pending_) {
      comma_pending_ = false;
      if (byte == ' ') {
        EmitField(out);
        continue;
      }
      field_.Feed(',');
    }
    if (byte == ',') {
      comma_pending_ = true;
    } else {
      field_.Feed(byte);
    }
  }
}

void CodeDecoder::Finish(std::string& out) {
  if (comma_pending_) field_.Feed(',');
  if (any_cleaned_) EmitField(out);
  *this = CodeDecoder{};
}

std::string DecodeCodes(std::string_view notation) {
  std::string out;
  out.reserve(CodeDecoder::MaxOutput(notation.size()));
  CodeDecoder decoder;
  decoder.Feed(notation, out);
  decoder.Finish(out);
  return out;
}

}  // namespace glyphmill
