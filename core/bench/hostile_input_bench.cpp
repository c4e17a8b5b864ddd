// Hostile input costs time in proportion to its size: each shape is run at
// growing sizes and Google Benchmark fits the complexity (expect O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "glyphmill/decode_codes.h"
#include "glyphmill/read_number.h"

namespace glyphmill {
namespace {

// The first three shapes make one huge field, stretching its digits, leading zeros or exponent;
// the others stress splitting, dropping and arbitrary bytes.
enum class Shape { kDigits, kLeadingZeros, kExponentDigits, kDelimiters, kRemoved, kEveryByte };

std::string Make(Shape shape, std::size_t n) {
  switch (shape) {
    case Shape::kDigits:
      return std::string(n, '7');
    case Shape::kLeadingZeros:
      return std::string(n, '0') + "65";
    case Shape::kExponentDigits:
      return "1E" + std::string(n, '9');
    case Shape::kDelimiters: {
      std::string s;
      while (s.size() < n) s += ", ";
      return s;
    }
    // Appends whole copies, so the length rounds up to a multiple of 6: 4096 gives 4098. Every
    // character is one the decoder drops, which leaves no field to read.
    case Shape::kRemoved: {
      std::string s;
      while (s.size() < n) s += "CHR$()";
      return s;
    }
    case Shape::kEveryByte: {
      std::string s;
      // 131 is odd, so the product modulo 256 takes all 256 values before one repeats: 0, 131, 6,
      // 137 and so on.
      for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i * 131 % 256);
      return s;
    }
  }
  return {};
}

void BM_DecodeHostile(benchmark::State& state, Shape shape) {
  const std::string text = Make(shape, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeCodes(text));
  // Uses the requested n rather than text.size(), which some shapes exceed by a few bytes, too few
  // to matter to the fit.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadNumberHostile(benchmark::State& state, Shape shape) {
  const std::string field = Make(shape, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReadNumber(field));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The bare shape name serves as both the case label and the enumerator. Sizes grow fourfold from 4
// KiB to 16 MiB, seven in all.
#define GLYPHMILL_HOSTILE(function, shape)         \
  BENCHMARK_CAPTURE(function, shape, Shape::shape) \
      ->RangeMultiplier(4)                         \
      ->Range(1 << 12, 1 << 24)                    \
      ->Complexity()

GLYPHMILL_HOSTILE(BM_ReadNumberHostile, kDigits);
GLYPHMILL_HOSTILE(BM_ReadNumberHostile, kLeadingZeros);
GLYPHMILL_HOSTILE(BM_ReadNumberHostile, kExponentDigits);
GLYPHMILL_HOSTILE(BM_DecodeHostile, kDigits);
GLYPHMILL_HOSTILE(BM_DecodeHostile, kDelimiters);
GLYPHMILL_HOSTILE(BM_DecodeHostile, kRemoved);
GLYPHMILL_HOSTILE(BM_DecodeHostile, kEveryByte);

}  // namespace
}  // namespace glyphmill

BENCHMARK_MAIN();
