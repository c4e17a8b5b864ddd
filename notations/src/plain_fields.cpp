#include "plain_fields.h"

#include <bit>
#include <cstring>

#include "glyphmill/detail/simd_level.h"
#include "text_cursor.h"

#define GLYPHMILL_PLAIN_FIELDS_TARGET
#include "plain_fields_kernel.h"

#if defined(GLYPHMILL_PLAIN_FIELDS_VECTORS)
#include <emmintrin.h>
#endif

namespace glyphmill::notations {

FieldSeparator::FieldSeparator(char close_byte, std::string_view between)
    : size(between.size()), close(close_byte) {
  if (between.size() < 2 || between.size() > kRoom) return;
  for (const char c : between) {
    if (IsDigit(c)) return;
  }
  unsigned char bytes[kRoom] = {};
  unsigned char mask[kRoom] = {};
  std::memcpy(bytes, between.data(), between.size());
  std::memset(mask, 0xFF, between.size());
  std::memcpy(words, bytes, sizeof words);
  std::memcpy(masks, mask, sizeof masks);
  usable = std::endian::native == std::endian::little;
}

#if defined(GLYPHMILL_PLAIN_FIELDS_VECTORS)
namespace plain_fields {
namespace {

struct Sse2Ops {
  using Vec = __m128i;
  static constexpr unsigned kBytes = 16;

  static Vec Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(unsigned char* p, Vec v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
  static Vec Set1(char c) { return _mm_set1_epi8(c); }
  static Vec Set1x16(short s) { return _mm_set1_epi16(s); }
  static Vec Add(Vec a, Vec b) { return _mm_add_epi8(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
  static Vec Adds(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
  static Vec Subs(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
  static Vec Min(Vec a, Vec b) { return _mm_min_epu8(a, b); }
  static Vec Max(Vec a, Vec b) { return _mm_max_epu8(a, b); }
  static Vec CmpEq(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
  static Vec CmpGt(Vec a, Vec b) { return _mm_cmpgt_epi8(a, b); }
  static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  static Vec Mullo16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
  static std::uint64_t Bits(Vec lanes, unsigned block) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << block;
  }
};

}  // namespace

FieldRun ReadFieldsSse2(std::string_view text, std::size_t start, const FieldSeparator& separator,
                        const ScanBytes& want, char* out, std::size_t room) {
  return ReadFieldsWith<Sse2Ops>(text, start, separator, want, out, room);
}

}  // namespace plain_fields

namespace {

enum class Level : unsigned char { kNone, kSse2, kAvx2 };

// The core's level in use (the processor's best, or a lower one that
// GLYPHMILL_SIMD names), so that the tests run each path.
Level ActiveLevel() {
  static const Level level = [] {
    switch (glyphmill::detail::ActiveSimdLevel()) {
      case glyphmill::detail::SimdLevel::kPortable:
        return Level::kNone;
      case glyphmill::detail::SimdLevel::kSse2:
      case glyphmill::detail::SimdLevel::kSsse3:
        return Level::kSse2;
      case glyphmill::detail::SimdLevel::kAvx2:
        break;
    }
#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
    if (__builtin_cpu_supports("popcnt")) return Level::kAvx2;
#endif
    return Level::kSse2;
  }();
  return level;
}

}  // namespace

FieldRun ReadPlainFields(std::string_view text, std::size_t start, const FieldSeparator& separator,
                         unsigned highest, char* out, std::size_t room) {
  if (!separator.usable || highest > 255 || start < 3) return {};
  const std::size_t between = separator.size;
  const auto byte_at = [&](std::size_t i) {
    return static_cast<unsigned char>((separator.words[i / 8] >> (8 * (i % 8))) & 0xFF);
  };
  bool low = true;
  for (std::size_t i = 0; i < between; ++i) low = low && byte_at(i) < '0';
  const plain_fields::ScanBytes want{separator.close, static_cast<char>(byte_at(1)),
                                     static_cast<char>(byte_at(2)), highest, low};
  const Level level = ActiveLevel();
  if (level == Level::kNone) return {};
#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
  if (level == Level::kAvx2) {
    return plain_fields::ReadFieldsAvx2(text, start, separator, want, out, room);
  }
#endif
  return plain_fields::ReadFieldsSse2(text, start, separator, want, out, room);
}

#else

FieldRun ReadPlainFields(std::string_view /*text*/, std::size_t /*start*/,
                         const FieldSeparator& /*separator*/, unsigned /*highest*/, char* /*out*/,
                         std::size_t /*room*/) {
  return {};
}

#endif

}  // namespace glyphmill::notations
