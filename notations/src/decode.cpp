#include "glyphmill/notations/decode.h"

#include <algorithm>

#include "expression_reader.h"
#include "glyphmill/detail/simd_level.h"
#include "text_sink.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace glyphmill::notations {
Decoder::Decoder(NotationId id) : id_(id) {
  if (id != NotationId::kChrDollar) {
    reader_ = std::make_unique<ExpressionReader>(id, ReadMode::kWhole);
    sink_ = std::make_unique<TextSink>();
  }
}

Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GLYPHMILL_DECODE_AVX2 1
// The blocks of 64 bytes from p[*i] on, while they are ASCII without a line
// feed: false at the first that is not, else *i past the last whole block.
__attribute__((target("avx2"))) bool OnOneLineInAsciiAvx2(const unsigned char* p, std::size_t size,
                                                          std::size_t* i) {
  const __m256i line_feed = _mm256_set1_epi8('\n');
  for (; size - *i >= 64; *i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + *i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + *i + 32));
    const __m256i feeds =
        _mm256_or_si256(_mm256_cmpeq_epi8(a, line_feed), _mm256_cmpeq_epi8(b, line_feed));
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), feeds)) != 0) return false;
  }
  return true;
}
#endif

// Whether `text` is ASCII without a line feed: text that only moves the
// column, by a character per byte.
bool OnOneLineInAscii(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  const std::size_t size = text.size();
#if defined(GLYPHMILL_DECODE_AVX2)
  static const bool avx2 =
      glyphmill::detail::ActiveSimdLevel() == glyphmill::detail::SimdLevel::kAvx2;
  if (avx2 && !OnOneLineInAsciiAvx2(p, size, &i)) return false;
#endif
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  for (; size - i >= 64; i += 64) {
    __m128i high = _mm_setzero_si128();
    __m128i feeds = _mm_setzero_si128();
    for (std::size_t k = 0; k < 64; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
      high = _mm_or_si128(high, bytes);
      feeds = _mm_or_si128(feeds, _mm_cmpeq_epi8(bytes, line_feed));
    }
    if (_mm_movemask_epi8(_mm_or_si128(high, feeds)) != 0) return false;
  }
#endif
  for (; i < size; ++i) {
    if (p[i] >= 0x80 || p[i] == '\n') return false;
  }
  return true;
}

}  // namespace

void Decoder::Count(std::string_view consumed) {
  // The first bytes may be a byte order mark, which the counter sees.
  if (consumed_ >= 3 && OnOneLineInAscii(consumed)) {
    plain_columns_ += consumed.size();
    return;
  }
  counted_.Advance(consumed);
  if (consumed.find('\n') != std::string_view::npos) plain_columns_ = 0;
}

TextPlace Decoder::PlaceAt(std::string_view next, std::size_t offset) const {
  TextPlace place = counted_.PlaceIn(next, offset);
  if (next.substr(0, offset).find('\n') == std::string_view::npos) place.column += plain_columns_;
  return place;
}

std::size_t Decoder::Run(std::string_view text, bool final, std::string& out) {
  sink_->SetOutput(&out);
  try {
    const ReadResult result = reader_->Read(text, 0, final, consumed_, *sink_);
    if (final) {
      sink_->Finish();
      return text.size();
    }
    // A high surrogate whose bytes are about to go keeps its place.
    if (const std::optional<std::size_t> high = sink_->WaitingHigh();
        high && *high >= consumed_ && *high < consumed_ + result.position) {
      high_place_ = PlaceAt(text, *high - consumed_);
    }
    // The reader refuses a step longer than 1 MiB, so what it keeps is less.
    Count(text.substr(0, result.position));
    consumed_ += result.position;
    return result.position;
  } catch (const InputFailure& failure) {
    const TextPlace place =
        failure.offset >= consumed_ ? PlaceAt(text, failure.offset - consumed_) : high_place_;
    throw DecodeError(failure.offset, place, failure.message);
  }
}

void Decoder::Feed(std::string_view chunk, std::string& out) {
  if (id_ == NotationId::kChrDollar) {
    chr_dollar_.Feed(chunk, out);
    return;
  }
  // The chunk is read where it lies; only what the reader keeps is copied,
  // and the bytes of the chunk needed to go on from it.
  constexpr std::size_t kJoin = 4096;
  for (;;) {
    if (pending_.empty()) {
      const std::size_t used = Run(chunk, false, out);
      pending_.assign(chunk.substr(used));
      return;
    }
    if (chunk.empty()) return;
    const std::size_t kept = pending_.size();
    const std::size_t take = std::min(chunk.size(), std::max(kept, kJoin));
    pending_.append(chunk.substr(0, take));
    const std::size_t used = Run(pending_, false, out);
    if (used >= kept) {
      // What is left lies in the chunk.
      chunk.remove_prefix(used - kept);
      pending_.clear();
      continue;
    }
    pending_.erase(0, used);
    chunk.remove_prefix(take);
  }
}

void Decoder::Finish(std::string& out) {
  if (id_ == NotationId::kChrDollar) {
    chr_dollar_.Finish(out);
    return;
  }
  Run(pending_, true, out);
}

std::size_t Decoder::Codes() const noexcept { return reader_ ? reader_->Codes() : 0; }
std::size_t Decoder::Literals() const noexcept { return reader_ ? reader_->Literals() : 0; }

std::string Decode(std::string_view notation, NotationId id) {
  if (id == NotationId::kChrDollar) return DecodeCodes(notation);
  std::string out;
  try {
    ReadWhole(id, notation, out);
  } catch (const InputFailure& failure) {
    throw DecodeError(failure.offset, PlaceOf(notation, failure.offset), failure.message);
  }
  return out;
}

std::string RefusalReason(const NotationError& error, std::optional<NotationId> read_as) {
  if (!read_as) return error.what();
  return "read as " + std::string(NotationName(*read_as)) + ": " + error.what();
}

}  // namespace glyphmill::notations
