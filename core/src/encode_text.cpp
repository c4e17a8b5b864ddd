#include "glyphmill/encode_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "glyphmill/detail/bit_cast.h"
#include "kernels.h"

namespace glyphmill {
namespace {

constexpr std::string_view kOpening = "CHR$(";
constexpr std::string_view kSeparator = ", ";
constexpr char kClosing = ')';

// For every byte, ", " and its decimal code in the first bytes of eight, so
// that one fixed-size copy writes it, and in the last byte how many count.
// Kept as one 64-bit word so that a single load gives text and length.
constexpr std::size_t kCopy = 8;
constexpr int kLengthShift = std::endian::native == std::endian::little ? 56 : 0;

constexpr std::array<std::uint64_t, 256> kSeparatedCodes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    std::array<char, kCopy> text{};
    std::size_t n = 0;
    text[n++] = ',';
    text[n++] = ' ';
    if (code >= 100) text[n++] = static_cast<char>('0' + code / 100);
    if (code >= 10) text[n++] = static_cast<char>('0' + code / 10 % 10);
    text[n++] = static_cast<char>('0' + code % 10);
    text[kCopy - 1] = static_cast<char>(n);
    table[code] = detail::BitCast<std::uint64_t>(text);
  }
  return table;
}();

constexpr std::size_t LengthOf(std::uint64_t entry) {
  return static_cast<std::size_t>((entry >> kLengthShift) & 0xFF);
}

// Input taken per step, so that the output of a step (at most five times as
// much) stays in the L2 cache between being sized and being written.
constexpr std::size_t kSlice = 16 * 1024;

// Writes ", " and the code of every byte into exactly SeparatedCodesLength
// bytes at `dst`; returns the end of what it wrote.
char* WriteSeparatedCodes(const unsigned char* p, std::size_t n, char* dst) {
  const unsigned char* const end = p + n;
  if (const detail::SeparatedCodesKernel vector = detail::ActiveKernels().write_separated_codes) {
    dst = vector(p, end, dst);
    n = static_cast<std::size_t>(end - p);
  }
  // Every code takes at least three bytes, so the eight-byte copy of a code
  // that has two more after it stays inside the output; the bytes past its
  // length (the last one holds the length) are overwritten by what follows.
  const unsigned char* const copy_end = n > 2 ? end - 2 : p;
  for (; copy_end - p >= 8; p += 8) {
    // One load for eight input bytes: the writes could alias the input as far
    // as the compiler knows, and a reload after each of them is slow.
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    for (int i = 0; i < 8; ++i) {
      const auto byte = static_cast<unsigned char>(
          bytes >> (std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i));
      const std::uint64_t entry = kSeparatedCodes[byte];
      std::memcpy(dst, &entry, kCopy);
      dst += LengthOf(entry);
    }
  }
  for (; p < copy_end; ++p) {
    const std::uint64_t entry = kSeparatedCodes[*p];
    std::memcpy(dst, &entry, kCopy);
    dst += LengthOf(entry);
  }
  for (; p < end; ++p) {
    const auto text = detail::BitCast<std::array<char, kCopy>>(kSeparatedCodes[*p]);
    const std::size_t length = LengthOf(kSeparatedCodes[*p]);
    std::memcpy(dst, text.data(), length);
    dst += length;
  }
  return dst;
}

std::size_t SeparatedCodesLength(std::string_view text) noexcept {
  // Three bytes per code (", " and one digit), one more from 10 up and one
  // more from 100 up; counted in bytes first, which vectorises.
  std::size_t extra = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t run = left < 127 ? left : 127;
    std::uint8_t count = 0;  // at most 2 * 127
    for (std::size_t i = 0; i < run; ++i) {
      count = static_cast<std::uint8_t>(count + (p[i] >= 10) + (p[i] >= 100));
    }
    extra += count;
    p += run;
    left -= run;
  }
  return 3 * text.size() + extra;
}

// The notation of `text` minus the closing parenthesis: the opening (when
// `first`) or a separator, then the codes.
std::size_t CodesLength(std::string_view text, bool first) noexcept {
  const std::size_t length = SeparatedCodesLength(text);
  return first ? length - kSeparator.size() + kOpening.size() : length;
}

// Writes exactly CodesLength(text, first) bytes at `dst` (`text` not empty);
// returns the end of what it wrote.
char* WriteCodes(std::string_view text, bool first, char* dst) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (!first) return WriteSeparatedCodes(p, text.size(), dst);
  std::memcpy(dst, kOpening.data(), kOpening.size());
  dst += kOpening.size();
  // The first code has no separator before it.
  const auto code = detail::BitCast<std::array<char, kCopy>>(kSeparatedCodes[*p]);
  const std::size_t digits = LengthOf(kSeparatedCodes[*p]) - kSeparator.size();
  std::memcpy(dst, code.data() + kSeparator.size(), digits);
  return WriteSeparatedCodes(p + 1, text.size() - 1, dst + digits);
}

}  // namespace

std::size_t EncodedLength(std::string_view text) noexcept {
  return text.empty() ? 0 : CodesLength(text, true) + 1;
}

std::string EncodeText(std::string_view text) {
  std::string out;
  out.reserve(EncodedLength(text));
  TextEncoder encoder;
  encoder.Feed(text, out);
  encoder.Finish(out);
  return out;
}

void TextEncoder::Feed(std::string_view chunk, std::string& out) {
  // std::string can only grow by filling; growing one slice at a time lets
  // that fill and the codes written over it meet in the cache, instead of
  // sending the whole output through memory twice.
  for (std::size_t at = 0; at < chunk.size(); at += kSlice) {
    const std::string_view slice = chunk.substr(at, kSlice);
    const std::size_t old_size = out.size();
    out.resize(old_size + CodesLength(slice, !started_));
    WriteCodes(slice, !started_, out.data() + old_size);
    started_ = true;
  }
}

void TextEncoder::Finish(std::string& out) {
  if (started_) out.push_back(kClosing);
  started_ = false;
}

char* TextEncoder::Feed(std::string_view chunk, char* out) noexcept {
  if (chunk.empty()) return out;
  char* const end = WriteCodes(chunk, !started_, out);
  started_ = true;
  return end;
}

char* TextEncoder::Finish(char* out) noexcept {
  if (started_) *out++ = kClosing;
  started_ = false;
  return out;
}

}  // namespace glyphmill
