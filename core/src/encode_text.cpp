#include "glyphmill/encode_text.h"

#include <array>
#include <cstring>

namespace glyphmill {
namespace {

constexpr std::string_view kOpening = "CHR$(";
constexpr std::string_view kSeparator = ", ";
constexpr char kClosing = ')';

// For every byte, ", " and its decimal code, padded to eight bytes so that
// one fixed-size copy writes it; `length` says how many of them count.
struct SeparatedCode {
  std::array<char, 8> text;
  std::size_t length;
};

constexpr std::array<SeparatedCode, 256> kSeparatedCodes = [] {
  std::array<SeparatedCode, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    SeparatedCode& entry = table[code];
    std::size_t n = 0;
    entry.text[n++] = ',';
    entry.text[n++] = ' ';
    if (code >= 100) entry.text[n++] = static_cast<char>('0' + code / 100);
    if (code >= 10) entry.text[n++] = static_cast<char>('0' + code / 10 % 10);
    entry.text[n++] = static_cast<char>('0' + code % 10);
    entry.length = n;
  }
  return table;
}();

// Writes ", " and the code of every byte; `dst_end` bounds the fixed-size
// copies so that none runs past the buffer.
char* WriteSeparatedCodes(const unsigned char* p, std::size_t n, char* dst, const char* dst_end) {
  const unsigned char* const end = p + n;
  constexpr std::size_t kCopy = sizeof(SeparatedCode::text);
  for (; p < end && static_cast<std::size_t>(dst_end - dst) >= kCopy; ++p) {
    const SeparatedCode& entry = kSeparatedCodes[*p];
    std::memcpy(dst, entry.text.data(), kCopy);
    dst += entry.length;
  }
  for (; p < end; ++p) {
    const SeparatedCode& entry = kSeparatedCodes[*p];
    std::memcpy(dst, entry.text.data(), entry.length);
    dst += entry.length;
  }
  return dst;
}

std::size_t SeparatedCodesLength(std::string_view text) noexcept {
  std::size_t length = 0;
  for (const char c : text) length += kSeparatedCodes[static_cast<unsigned char>(c)].length;
  return length;
}

// Writes the notation of `text` minus the closing parenthesis: the opening
// (when `first`) or a separator, then the codes.
char* WriteCodes(std::string_view text, bool first, char* dst, const char* dst_end) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (first) {
    std::memcpy(dst, kOpening.data(), kOpening.size());
    dst += kOpening.size();
    // The first code has no separator before it.
    const SeparatedCode& entry = kSeparatedCodes[*p];
    std::memcpy(dst, entry.text.data() + kSeparator.size(), entry.length - kSeparator.size());
    dst += entry.length - kSeparator.size();
    return WriteSeparatedCodes(p + 1, text.size() - 1, dst, dst_end);
  }
  return WriteSeparatedCodes(p, text.size(), dst, dst_end);
}

// Length of what WriteCodes writes.
std::size_t CodesLength(std::string_view text, bool first) noexcept {
  const std::size_t length = SeparatedCodesLength(text);
  return first ? length - kSeparator.size() + kOpening.size() : length;
}

}  // namespace

std::size_t EncodedLength(std::string_view text) noexcept {
  return text.empty() ? 0 : CodesLength(text, true) + 1;
}

std::string EncodeText(std::string_view text) {
  std::string out;
  if (text.empty()) return out;
  out.resize(EncodedLength(text));
  char* const dst = out.data();
  char* const end = dst + out.size();
  char* const closing = WriteCodes(text, true, dst, end);
  *closing = kClosing;
  return out;
}

void TextEncoder::Feed(std::string_view chunk, std::string& out) {
  if (chunk.empty()) return;
  const std::size_t old_size = out.size();
  out.resize(old_size + CodesLength(chunk, !started_));
  char* const dst = out.data() + old_size;
  WriteCodes(chunk, !started_, dst, out.data() + out.size());
  started_ = true;
}

void TextEncoder::Finish(std::string& out) {
  if (started_) out.push_back(kClosing);
  started_ = false;
}

}  // namespace glyphmill
