// The cost of the portable double-extended type against the x87 unit: the
// four operations, and the decimal scaling that the field reader performs
// (mantissa times or divided by a power of ten).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "glyphmill/detail/soft_extended.h"
#include "glyphmill/fpu_mode.h"
#include "power_of_ten.h"

namespace glyphmill {
namespace {

using detail::SoftExtended;

constexpr std::size_t kOperands = 1024;

template <typename R>
std::vector<R> Operands(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<R> values;
  for (std::size_t i = 0; i < kOperands; ++i) {
    // Ordinary magnitudes, both signs: the work the reader does.
    const long double v =
        static_cast<long double>(rng() >> 11) / static_cast<long double>(1 + (rng() >> 40));
    values.push_back(R((rng() & 1) ? v : -v));
  }
  return values;
}

enum class Op { kAdd, kMultiply, kDivide };

template <typename R, Op op>
void BM_Operation(benchmark::State& state) {
  SetConversionFpuMode();
  const std::vector<R> a = Operands<R>(1), b = Operands<R>(2);
  std::size_t i = 0;
  for (auto _ : state) {
    R r;
    if constexpr (op == Op::kAdd) r = a[i] + b[i];
    if constexpr (op == Op::kMultiply) r = a[i] * b[i];
    if constexpr (op == Op::kDivide) r = a[i] / b[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kOperands;
  }
}
BENCHMARK(BM_Operation<long double, Op::kAdd>)->Name("Add/x87");
BENCHMARK(BM_Operation<SoftExtended, Op::kAdd>)->Name("Add/soft");
BENCHMARK(BM_Operation<long double, Op::kMultiply>)->Name("Multiply/x87");
BENCHMARK(BM_Operation<SoftExtended, Op::kMultiply>)->Name("Multiply/soft");
BENCHMARK(BM_Operation<long double, Op::kDivide>)->Name("Divide/x87");
BENCHMARK(BM_Operation<SoftExtended, Op::kDivide>)->Name("Divide/soft");

// What a decimal field such as "97.5" or "1.25e-3" costs after its digits are
// gathered: |k| mostly small, now and then large.
template <typename R>
void BM_DecimalScaling(benchmark::State& state) {
  SetConversionFpuMode();
  std::mt19937_64 rng(3);
  std::vector<std::pair<std::uint64_t, std::int64_t>> cases;
  for (std::size_t i = 0; i < kOperands; ++i) {
    const std::int64_t k = (i % 16 == 0) ? static_cast<std::int64_t>(rng() % 9000) - 4500
                                         : static_cast<std::int64_t>(rng() % 9) - 4;
    cases.emplace_back(rng() % 1000000, k);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detail::ScaleByPowerOfTen<R>(cases[i].first, cases[i].second));
    i = (i + 1) % kOperands;
  }
}
BENCHMARK(BM_DecimalScaling<long double>)->Name("DecimalScaling/x87");
BENCHMARK(BM_DecimalScaling<SoftExtended>)->Name("DecimalScaling/soft");

}  // namespace
}  // namespace glyphmill

BENCHMARK_MAIN();
