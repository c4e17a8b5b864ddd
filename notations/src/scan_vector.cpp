#include "scan_vector.h"

#include <bit>
#include <cstdint>
#include <string>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "glyphmill/detail/simd_level.h"
// The 32-byte loops, for processors with AVX2: each function built for it
// on its own, called only when the core's level in use is AVX2.
#define GLYPHMILL_SCAN_AVX2 1
#endif

namespace glyphmill::notations {
namespace {

#if defined(GLYPHMILL_SCAN_AVX2)
// Read once: GLYPHMILL_SIMD lowers the level for a whole run.
bool UseAvx2() {
  static const bool avx2 =
      glyphmill::detail::ActiveSimdLevel() == glyphmill::detail::SimdLevel::kAvx2;
  return avx2;
}
#endif

constexpr char Fold(char c) { return static_cast<char>(c | 0x20); }

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// Whether "new" at `i` is followed by blanks and a [ (or blanks to the end).
bool NewBracket(std::string_view text, std::size_t i) {
  std::size_t k = i + 3;
  while (k < text.size() && IsBlankByte(text[k])) ++k;
  return k >= text.size() || text[k] == '[';
}

// The mark test at `i`, byte by byte; `text` past `i` may be short.
bool MarkAt(std::string_view text, std::size_t i) {
  const std::size_t left = text.size() - i;
  const auto at = [&](std::size_t k) { return k < left ? text[i + k] : '\0'; };
  const char b0 = text[i];
  const char b1 = at(1);
  const char f0 = Fold(b0);
  const char f1 = Fold(b1);
  const char f2 = Fold(at(2));
  const char f3 = Fold(at(3));
  if (b0 == '&') return b1 == '#';
  if (b0 == '\\' || b0 == '`') return f1 == 'x' || f1 == 'u' || (b1 >= '0' && b1 <= '7');
  if (f0 == 'c' && f1 == 'h') return f2 == 'r' || (f2 == 'a' && f3 == 'r');
  if (f0 == 'c' && f1 == 'o') return f2 == 'd' && f3 == 'e' && Fold(at(4)) == 'p';
  if (f0 == 'b') return f1 == 'y' && f2 == 't' && f3 == 'e';
  if (f0 == 'n' && f1 == 'e' && f2 == 'w') return left >= 3 && NewBracket(text, i);
  return false;
}

#if defined(__SSE2__)
// Of the sixteen starts from `p` (p[0, 18) readable): those whose first bytes
// may begin a mark, bit k for p[k]; MarkAt checks them.
std::uint32_t MarkLanes(const unsigned char* p) {
  const auto splat = [](char c) { return _mm_set1_epi8(c); };
  const auto eq = [](__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); };
  const __m128i case_bit = splat(0x20);
  const auto load = [&](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
  };
  const __m128i b0 = load(0);
  const __m128i b1 = load(1);
  const __m128i f0 = _mm_or_si128(b0, case_bit);
  const __m128i f1 = _mm_or_si128(b1, case_bit);
  const __m128i f2 = _mm_or_si128(load(2), case_bit);
  // Three bytes of each mark at most (chr cha cod byt new): the rest of
  // char, code and byte is MarkAt's to check, which passes few lanes.
  const __m128i ch_co = _mm_or_si128(
      _mm_and_si128(eq(f1, splat('h')), _mm_or_si128(eq(f2, splat('r')), eq(f2, splat('a')))),
      _mm_and_si128(eq(f1, splat('o')), eq(f2, splat('d'))));
  __m128i hit = _mm_and_si128(eq(f0, splat('c')), ch_co);
  const __m128i by_ne = _mm_or_si128(
      _mm_and_si128(eq(f0, splat('b')), _mm_and_si128(eq(f1, splat('y')), eq(f2, splat('t')))),
      _mm_and_si128(eq(f0, splat('n')), _mm_and_si128(eq(f1, splat('e')), eq(f2, splat('w')))));
  hit = _mm_or_si128(hit, by_ne);
  hit = _mm_or_si128(hit, _mm_and_si128(eq(b0, splat('&')), eq(b1, splat('#'))));
  const __m128i escape = _mm_or_si128(eq(b0, splat('\\')), eq(b0, splat('`')));
  const __m128i coded =
      _mm_or_si128(_mm_or_si128(eq(f1, splat('x')), eq(f1, splat('u'))),
                   eq(_mm_and_si128(b1, splat(static_cast<char>(0xF8))), splat('0')));
  hit = _mm_or_si128(hit, _mm_and_si128(escape, coded));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
}
#endif

#if defined(GLYPHMILL_SCAN_AVX2)
__attribute__((target("avx2"))) inline __m256i Splat(char c) { return _mm256_set1_epi8(c); }
__attribute__((target("avx2"))) inline __m256i Eq(__m256i a, __m256i b) {
  return _mm256_cmpeq_epi8(a, b);
}
__attribute__((target("avx2"))) inline __m256i Or(__m256i a, __m256i b) {
  return _mm256_or_si256(a, b);
}
__attribute__((target("avx2"))) inline __m256i And(__m256i a, __m256i b) {
  return _mm256_and_si256(a, b);
}
__attribute__((target("avx2"))) inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// MarkLanes for the 32 starts from `p` (p[0, 34) readable).
__attribute__((target("avx2"))) std::uint32_t MarkLanesAvx2(const unsigned char* p) {
  const __m256i case_bit = Splat(0x20);
  const __m256i b0 = Load32(p);
  const __m256i b1 = Load32(p + 1);
  const __m256i f0 = Or(b0, case_bit);
  const __m256i f1 = Or(b1, case_bit);
  const __m256i f2 = Or(Load32(p + 2), case_bit);
  const __m256i ch_co = Or(And(Eq(f1, Splat('h')), Or(Eq(f2, Splat('r')), Eq(f2, Splat('a')))),
                           And(Eq(f1, Splat('o')), Eq(f2, Splat('d'))));
  __m256i hit = And(Eq(f0, Splat('c')), ch_co);
  const __m256i by_ne = Or(And(Eq(f0, Splat('b')), And(Eq(f1, Splat('y')), Eq(f2, Splat('t')))),
                           And(Eq(f0, Splat('n')), And(Eq(f1, Splat('e')), Eq(f2, Splat('w')))));
  hit = Or(hit, by_ne);
  hit = Or(hit, And(Eq(b0, Splat('&')), Eq(b1, Splat('#'))));
  const __m256i escape = Or(Eq(b0, Splat('\\')), Eq(b0, Splat('`')));
  const __m256i coded = Or(Or(Eq(f1, Splat('x')), Eq(f1, Splat('u'))),
                           Eq(And(b1, Splat(static_cast<char>(0xF8))), Splat('0')));
  hit = Or(hit, And(escape, coded));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

// FindCodeMark's loop, 32 starts at a time from `i` while p[i, i + 34) and
// the mark's bytes lie in `text`: the first mark, or npos with `i` past the
// blocks looked at.
__attribute__((target("avx2"))) std::size_t FindMarkAvx2(std::string_view text, std::size_t& i) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  while (text.size() >= kMarkLength + 31 && i <= text.size() - kMarkLength - 31) {
    auto bits = MarkLanesAvx2(data + i);
    while (bits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
      if (MarkAt(text, at)) return at;
      bits &= bits - 1;
    }
    i += 32;
  }
  return std::string_view::npos;
}

// FindLastCodeMark's loop backwards over [i - 32, i) while i >= from + 32
// (p[i, i + 2) readable): the last mark, or npos with `i` at the blocks' end.
__attribute__((target("avx2"))) std::size_t FindLastMarkAvx2(std::string_view text,
                                                             std::size_t from, std::size_t& i) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (; i >= from + 32; i -= 32) {
    auto bits = MarkLanesAvx2(data + i - 32);
    while (bits != 0) {
      const std::size_t at = i - 32 + 31 - static_cast<std::size_t>(std::countl_zero(bits));
      if (MarkAt(text, at)) return at;
      bits &= ~(std::uint32_t{1} << (at - (i - 32)));
    }
  }
  return std::string_view::npos;
}
#endif

}  // namespace

std::size_t FindCodeMark(std::string_view text, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen starts at a time; each lane tests its mark's first bytes, and a
  // lane that passes is checked by MarkAt.
#if defined(GLYPHMILL_SCAN_AVX2)
  if (UseAvx2()) {
    const std::size_t found = FindMarkAvx2(text, i);
    if (found != std::string_view::npos) return found;
  }
#endif
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  while (text.size() >= kMarkLength + 15 && i <= text.size() - kMarkLength - 15) {
    auto bits = MarkLanes(data + i);
    while (bits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
      if (MarkAt(text, at)) return at;
      bits &= bits - 1;
    }
    i += 16;
  }
#endif
  for (; i < text.size(); ++i) {
    const char c = Fold(text[i]);
    if ((c == 'c' || c == 'b' || c == 'n' || text[i] == '&' || text[i] == '\\' || text[i] == '`') &&
        MarkAt(text, i)) {
      // A fixed mark cut by the end of the text is not reported: MarkAt reads
      // the missing bytes as '\0', which no mark holds.
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t FindLastCodeMark(std::string_view text, std::size_t from) {
  // The last starts one by one, where sixteen lanes would read past the end.
  std::size_t i = text.size();
  const std::size_t vector_end =
      text.size() >= kMarkLength + 15 ? text.size() - kMarkLength - 15 : 0;
  for (; i > from && i > vector_end; --i) {
    if (MarkAt(text, i - 1)) return i - 1;
  }
#if defined(__SSE2__)
  // Then sixteen starts at a time, backwards: [i - 16, i); 32 with AVX2.
#if defined(GLYPHMILL_SCAN_AVX2)
  if (UseAvx2()) {
    const std::size_t found = FindLastMarkAvx2(text, from, i);
    if (found != std::string_view::npos) return found;
  }
#endif
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (; i >= from + 16; i -= 16) {
    auto bits = MarkLanes(data + i - 16);
    while (bits != 0) {
      const std::size_t at = i - 16 + 31 - static_cast<std::size_t>(std::countl_zero(bits));
      if (MarkAt(text, at)) return at;
      bits &= ~(std::uint32_t{1} << (at - (i - 16)));
    }
  }
#endif
  for (; i > from; --i) {
    if (MarkAt(text, i - 1)) return i - 1;
  }
  return std::string_view::npos;
}

namespace {

// How many bytes of data[0, size) are line breaks (kLines), or else how
// many start a character (not a UTF-8 continuation byte, 0x80 to 0xBF).
template <bool kLines>
std::size_t CountBytes(const unsigned char* data, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Lane sums of the compares, each lane holding at most 4 * 63 before the
  // sum is taken; four blocks a round, with no branch but the loop's.
  const __m128i line_break = _mm_set1_epi8('\n');
  const __m128i continuation_top = _mm_set1_epi8(static_cast<char>(0xBF));
  const __m128i zero = _mm_setzero_si128();
  const auto hits = [&](std::size_t at) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // A byte above 0xBF, signed, starts a character: ASCII, or a lead byte.
    return kLines ? _mm_cmpeq_epi8(b, line_break) : _mm_cmpgt_epi8(b, continuation_top);
  };
  while (i + 64 <= size) {
    __m128i counts = zero;
    for (std::size_t round = 0; round < 63 && i + 64 <= size; ++round, i += 64) {
      counts = _mm_sub_epi8(counts, hits(i));
      counts = _mm_sub_epi8(counts, hits(i + 16));
      counts = _mm_sub_epi8(counts, hits(i + 32));
      counts = _mm_sub_epi8(counts, hits(i + 48));
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  // The short pieces between findings: sixteen at a time, by their bits.
  for (; i + 16 <= size; i += 16) {
    count += static_cast<std::size_t>(
        std::popcount(static_cast<std::uint32_t>(_mm_movemask_epi8(hits(i)))));
  }
#endif
  for (; i < size; ++i) {
    count += kLines ? (data[i] == '\n' ? 1 : 0) : ((data[i] & 0xC0) != 0x80 ? 1 : 0);
  }
  return count;
}

// The last line break of data[0, size), or npos.
std::size_t LastBreak(const unsigned char* data, std::size_t size) {
  std::size_t i = size;
#if defined(__SSE2__)
  const __m128i line_break = _mm_set1_epi8('\n');
  for (; i >= 16; i -= 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 16));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, line_break)));
    if (bits != 0) return i - 16 + 31 - static_cast<std::size_t>(std::countl_zero(bits));
  }
#endif
  while (i > 0) {
    if (data[--i] == '\n') return i;
  }
  return std::string_view::npos;
}

}  // namespace

void AdvancePlace(std::string_view piece, TextPlace& place) {
  const auto* data = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t last_break = LastBreak(data, piece.size());
  std::size_t from = 0;
  if (last_break != std::string_view::npos) {
    place.line += CountBytes<true>(data, last_break + 1);
    place.column = 1;
    from = last_break + 1;
  }
  place.column += CountBytes<false>(data + from, piece.size() - from);
}

StopSet::StopSet(std::string_view bytes)
    : count_(bytes.size() < kMost ? bytes.size() : kMost), plain_(count_) {
  const std::size_t count = count_;
  for (std::size_t k = 0; k < count; ++k) member_[static_cast<unsigned char>(bytes[k])] = true;
#if defined(__SSE2__)
  // Every slot is compared: those past the list repeat its first byte.
  for (std::size_t k = 0; k < kMost; ++k) {
    wanted_[k] = _mm_set1_epi8(count == 0 ? '\0' : bytes[k < count ? k : 0]);
  }
#endif
}

#if defined(__SSE2__)
namespace {

// The vector loop with exactly `kCount` compares a block, unrolled.
template <std::size_t kCount>
std::size_t FindBlocks(const unsigned char* data, std::size_t i, std::size_t limit,
                       const __m128i* wanted) {
  while (limit >= 16 && i <= limit - 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i hit = _mm_cmpeq_epi8(block, wanted[0]);
    for (std::size_t k = 1; k < kCount; ++k) {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, wanted[k]));
    }
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
    if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
    i += 16;
  }
  return i;
}

}  // namespace
#endif

StopSet::StopSet(std::string_view bytes, char gated, std::string_view after, std::string_view then)
    : StopSet(std::string(bytes.substr(0, kMost - 1)) + gated) {
  // Find compares the gated byte with the others, Mask on its own.
  plain_ = count_ - 1;
  gate_ = true;
  then_ = !then.empty();
  gated_ = gated;
  after = after.substr(0, kFollowers);
  then = then.substr(0, kFollowers);
  for (const char a : after) after_[static_cast<unsigned char>(a)] = true;
  for (const char t : then) then_member_[static_cast<unsigned char>(t)] = true;
#if defined(__SSE2__)
  gated_wanted_ = _mm_set1_epi8(gated);
  for (std::size_t k = 0; k < kFollowers; ++k) {
    after_wanted_[k] = _mm_set1_epi8(after.empty() ? gated : after[k < after.size() ? k : 0]);
    then_wanted_[k] = _mm_set1_epi8(then.empty() ? gated : then[k < then.size() ? k : 0]);
  }
#endif
}

#if defined(__SSE2__)
namespace {

// Of the 64 bytes from `p`: which equal one of wanted[0, kCount).
template <std::size_t kCount>
std::uint64_t Hits(const char* p, const __m128i* wanted) {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i hit = _mm_cmpeq_epi8(block, wanted[0]);
    for (std::size_t w = 1; w < kCount; ++w) {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, wanted[w]));
    }
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit)))
            << (16 * k);
  }
  return mask;
}

}  // namespace
#endif

namespace {

// The stops of a mask with the gated byte's where its followers follow it.
std::uint64_t Gate(std::uint64_t mask, std::uint64_t gated, std::uint64_t after,
                   std::uint64_t then) {
  if (gated != 0) {
    constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
    constexpr std::uint64_t kLastTwo = std::uint64_t{3} << 62;
    mask |= gated & ((after >> 1) | kLast) & ((then >> 2) | kLastTwo);
  }
  return mask;
}

}  // namespace

#if defined(GLYPHMILL_SCAN_AVX2)
namespace {

// Hits in two blocks of 32, each wanted byte's 16 copies in both halves.
template <std::size_t kCount>
__attribute__((target("avx2"))) inline std::uint64_t HitsAvx2(const char* p,
                                                              const __m128i* wanted) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  __m256i w = _mm256_broadcastsi128_si256(wanted[0]);
  __m256i hit_low = _mm256_cmpeq_epi8(low, w);
  __m256i hit_high = _mm256_cmpeq_epi8(high, w);
  for (std::size_t k = 1; k < kCount; ++k) {
    w = _mm256_broadcastsi128_si256(wanted[k]);
    hit_low = _mm256_or_si256(hit_low, _mm256_cmpeq_epi8(low, w));
    hit_high = _mm256_or_si256(hit_high, _mm256_cmpeq_epi8(high, w));
  }
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hit_low))) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hit_high)))
          << 32);
}

// StopSet::Mask's compares of its `plain` bytes without a gate.
__attribute__((target("avx2"))) std::uint64_t PlainHitsAvx2(const char* p, const __m128i* wanted,
                                                            std::size_t plain) {
  switch (plain) {
    case 1:
      return HitsAvx2<1>(p, wanted);
    case 2:
      return HitsAvx2<2>(p, wanted);
    case 3:
      return HitsAvx2<3>(p, wanted);
    case 4:
      return HitsAvx2<4>(p, wanted);
    case 5:
      return HitsAvx2<5>(p, wanted);
    case 6:
      return HitsAvx2<6>(p, wanted);
    case 7:
      return HitsAvx2<7>(p, wanted);
    case 8:
      return HitsAvx2<8>(p, wanted);
    case 9:
      return HitsAvx2<9>(p, wanted);
    case 10:
      return HitsAvx2<10>(p, wanted);
    case 11:
      return HitsAvx2<11>(p, wanted);
    default:
      return HitsAvx2<StopSet::kMost>(p, wanted);  // the unused slots repeat a stop
  }
}

// The gated byte's hits, and where it has some, those of its followers.
__attribute__((target("avx2"))) void GateHitsAvx2(const char* p, const __m128i* gated_wanted,
                                                  const __m128i* after_wanted,
                                                  const __m128i* then_wanted, std::uint64_t& gated,
                                                  std::uint64_t& after, std::uint64_t& then) {
  constexpr std::size_t kFollowers = 3;
  gated = HitsAvx2<1>(p, gated_wanted);
  if (gated != 0) {
    after = HitsAvx2<kFollowers>(p, after_wanted);
    if (then_wanted != nullptr) then = HitsAvx2<kFollowers>(p, then_wanted);
  }
}

}  // namespace
#endif

std::uint64_t StopSet::Mask(const char* p) const {
  std::uint64_t mask = 0;
  std::uint64_t gated = 0;
  std::uint64_t after = 0;
  std::uint64_t then = ~std::uint64_t{0};
#if defined(GLYPHMILL_SCAN_AVX2)
  if (UseAvx2()) {
    mask = PlainHitsAvx2(p, wanted_, plain_);
    if (gate_) {
      GateHitsAvx2(p, &gated_wanted_, after_wanted_, then_ ? then_wanted_ : nullptr, gated, after,
                   then);
    }
    return Gate(mask, gated, after, then);
  }
#endif
#if defined(__SSE2__)
  switch (plain_) {
    case 1:
      mask = Hits<1>(p, wanted_);
      break;
    case 2:
      mask = Hits<2>(p, wanted_);
      break;
    case 3:
      mask = Hits<3>(p, wanted_);
      break;
    case 4:
      mask = Hits<4>(p, wanted_);
      break;
    case 5:
      mask = Hits<5>(p, wanted_);
      break;
    case 6:
      mask = Hits<6>(p, wanted_);
      break;
    case 7:
      mask = Hits<7>(p, wanted_);
      break;
    case 8:
      mask = Hits<8>(p, wanted_);
      break;
    case 9:
      mask = Hits<9>(p, wanted_);
      break;
    case 10:
      mask = Hits<10>(p, wanted_);
      break;
    case 11:
      mask = Hits<11>(p, wanted_);
      break;
    default:
      mask = Hits<kMost>(p, wanted_);  // the unused slots repeat a stop
      break;
  }
  if (gate_) {
    gated = Hits<1>(p, &gated_wanted_);
    if (gated != 0) {
      after = Hits<kFollowers>(p, after_wanted_);
      if (then_) then = Hits<kFollowers>(p, then_wanted_);
    }
  }
#else
  for (std::size_t k = 0; k < 64; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    const bool is_gated = gate_ && p[k] == gated_;
    if (member_[c] && !is_gated) mask |= std::uint64_t{1} << k;
    if (is_gated) gated |= std::uint64_t{1} << k;
    if (after_[c]) after |= std::uint64_t{1} << k;
    if (then_ && !then_member_[c]) then &= ~(std::uint64_t{1} << k);
  }
#endif
  return Gate(mask, gated, after, then);
}

std::size_t StopWindow::FindFrom(const StopSet& set, std::string_view text, std::size_t from,
                                 std::size_t limit) {
  while (from < limit && text.size() - from >= kWidth) {
    set_ = &set;
    base_ = from;
    mask_ = set.Mask(text.data() + from);
    if (mask_ != 0) {
      const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask_));
      return at < limit ? at : limit;
    }
    from += kWidth;
  }
  return from < limit ? set.Find(text, from, limit) : limit;
}

std::size_t StopSet::FindFar(std::string_view text, std::size_t from, std::size_t limit) const {
  std::size_t i = from;
#if defined(__SSE2__)
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  // A stop found returns its place, below limit - 15; else the blocks end.
  const std::size_t blocks_end = limit >= 16 ? limit - 15 : 0;
  switch (count_) {
    case 1:
      i = FindBlocks<1>(data, i, limit, wanted_);
      break;
    case 2:
      i = FindBlocks<2>(data, i, limit, wanted_);
      break;
    case 4:
      i = FindBlocks<4>(data, i, limit, wanted_);
      break;
    case 6:
      i = FindBlocks<6>(data, i, limit, wanted_);
      break;
    case 7:
      i = FindBlocks<7>(data, i, limit, wanted_);
      break;
    case 8:
      i = FindBlocks<8>(data, i, limit, wanted_);
      break;
    case 10:
      i = FindBlocks<10>(data, i, limit, wanted_);
      break;
    default:
      i = FindBlocks<kMost>(data, i, limit, wanted_);  // the unused slots repeat a stop
      break;
  }
  if (i < blocks_end) return i;
#endif
  for (; i < limit; ++i) {
    if (member_[static_cast<unsigned char>(text[i])]) return i;
  }
  return limit;
}

}  // namespace glyphmill::notations
