// The plain fields' kernel 32 bytes at a time, for processors with AVX2;
// builds to nothing but on x86-64.
#include <array>
#include <bit>
#include <cstdint>

#define GLYPHMILL_PLAIN_FIELDS_TARGET __attribute__((target("avx2,popcnt")))
#include "plain_fields_kernel.h"

#if defined(GLYPHMILL_PLAIN_FIELDS_AVX2)
#include <immintrin.h>

namespace glyphmill::notations::plain_fields {
namespace {

// For each set of marked bytes among 8, the shuffle that brings them to
// the front in order.
constexpr std::array<std::uint64_t, 256> kPackOrder = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned marked = 0; marked < 256; ++marked) {
    unsigned at = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if (((marked >> byte) & 1U) != 0) table[marked] |= std::uint64_t{byte} << (8 * at++);
    }
  }
  return table;
}();

struct Avx2Ops {
  using Vec = __m256i;
  static constexpr unsigned kBytes = 32;

  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  GLYPHMILL_PLAIN_FIELDS_TARGET static void Store(unsigned char* p, Vec v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Set1(char c) { return _mm256_set1_epi8(c); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Set1x16(short s) { return _mm256_set1_epi16(s); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Sub(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Adds(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Subs(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Min(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Max(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec CmpEq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec CmpGt(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  GLYPHMILL_PLAIN_FIELDS_TARGET static Vec Mullo16(Vec a, Vec b) {
    return _mm256_mullo_epi16(a, b);
  }
  GLYPHMILL_PLAIN_FIELDS_TARGET static std::uint64_t Bits(Vec lanes, unsigned block) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)))
           << block;
  }

  // Stores 8 bytes at a time, up to 7 past the values written.
  GLYPHMILL_PLAIN_FIELDS_TARGET static std::size_t Pack(const WindowScan& scan,
                                                        std::uint64_t picked, char* w) {
    char* const from = w;
    for (unsigned group = 0; group < kWindow; group += 8) {
      const auto marked = static_cast<unsigned>((picked >> group) & 0xFF);
      const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(scan.values + group));
      const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackOrder[marked]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(values, order));
      w += std::popcount(marked);
    }
    return static_cast<std::size_t>(w - from);
  }
};

}  // namespace

GLYPHMILL_PLAIN_FIELDS_TARGET FieldRun ReadFieldsAvx2(std::string_view text, std::size_t start,
                                                      const FieldSeparator& separator,
                                                      const ScanBytes& want, char* out,
                                                      std::size_t room) {
  return ReadFieldsWith<Avx2Ops>(text, start, separator, want, out, room);
}

}  // namespace glyphmill::notations::plain_fields

#endif
