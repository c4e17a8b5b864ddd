// What one call of each entry point costs on the smallest inputs, where a
// fixed cost per call (such as loading the floating-point mode) would show.
// Argument 0: the caller is in the x87 default of Linux, which gives the
// conversion results; 1: the caller is at 53-bit precision (the default of
// Windows), so each call loads the conversion mode and restores the caller's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/read_number.h"

namespace glyphmill::bench {
namespace {

// Holds the caller's x87 control word that the argument names.
class CallerMode {
 public:
  explicit CallerMode(const benchmark::State& state) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_));
    const std::uint16_t word = state.range(0) == 0 ? 0x037F : 0x027F;
    __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
    static_cast<void>(state);
#endif
  }
  ~CallerMode() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fldcw %0" : : "m"(saved_));
#endif
  }
  CallerMode(const CallerMode&) = delete;
  CallerMode& operator=(const CallerMode&) = delete;

 private:
  std::uint16_t saved_ = 0;
};

void BM_ReadNumberShortField(benchmark::State& state) {
  const CallerMode mode(state);
  for (auto _ : state) {
    std::string_view field = "97.5";
    benchmark::DoNotOptimize(field);
    benchmark::DoNotOptimize(ReadNumber(field));
  }
}
BENCHMARK(BM_ReadNumberShortField)->Arg(0)->Arg(1);

void BM_DecodeCodesOneField(benchmark::State& state) {
  const CallerMode mode(state);
  for (auto _ : state) {
    std::string_view notation = "CHR$(97.5)";
    benchmark::DoNotOptimize(notation);
    benchmark::DoNotOptimize(DecodeCodes(notation));
  }
}
BENCHMARK(BM_DecodeCodesOneField)->Arg(0)->Arg(1);

void BM_FeedOneField(benchmark::State& state) {
  const CallerMode mode(state);
  std::string out;
  CodeDecoder decoder;
  for (auto _ : state) {
    out.clear();
    decoder.Feed("97.5, ", out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FeedOneField)->Arg(0)->Arg(1);

}  // namespace
}  // namespace glyphmill::bench

BENCHMARK_MAIN();
