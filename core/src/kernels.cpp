/*
 * Binds each vector level to the functions that read runs of short fields and write separated
 * codes, and builds the portable readers from the shared block loop. A caller's level indexes a
 * constant table, and the row found supplies function pointers that decoder and encoder call
 * directly. The table is fixed at compile time, so lookups share no mutable state.
 */
#include "kernels.h"

#include <array>
#include <cstdint>

#include "block_masks.h"
#include "short_field_run.h"
#include "x86/x86_kernels.h"

namespace glyphmill::detail {
namespace {

struct PortableKernel {
  BlockScan Scan(const unsigned char* p, BlockMasks& before) const noexcept {
#if GLYPHMILL_WASM_SIMD128
    return ScanFromMasks(ClassifyBlockSimd128(p), p, before);
#else
    return ScanFromMasks(ClassifyBlockPortable(p), p, before);
#endif
  }
  char* WriteCodes(const unsigned char* p, std::uint64_t commas, char* w) const noexcept {
    return WriteShortFieldCodes(p, commas, w);
  }
  std::uint64_t LimitedCommas(const unsigned char* p, std::uint64_t commas) const noexcept {
    return LimitedCommasOneByOne(p, commas);
  }
};

// One row per level, in the order of SimdLevel; a level that this build
// lacks has the best row below it, which SupportedSimdLevel never exceeds.
constexpr Kernels kPortable{SimdLevel::kPortable, ReadShortFieldRunPortable,
                            ReadShortFieldRunPortableCounting, nullptr};
#if GLYPHMILL_X86_KERNELS
constexpr Kernels kSse2{SimdLevel::kSse2, ReadShortFieldRunSse2, ReadShortFieldRunSse2Counting,
                        nullptr};
constexpr Kernels kSsse3{SimdLevel::kSsse3, ReadShortFieldRunSsse3, ReadShortFieldRunSsse3Counting,
                         WriteSeparatedCodesSsse3};
#else
// A copied row keeps its own level member: without the x86 kernels,
// KernelsFor(SimdLevel::kSse2).level reads kPortable.
constexpr Kernels kSse2 = kPortable;
constexpr Kernels kSsse3 = kPortable;
#endif
#if GLYPHMILL_AVX2_KERNELS
constexpr Kernels kAvx2{SimdLevel::kAvx2, ReadShortFieldRunAvx2, ReadShortFieldRunAvx2Counting,
                        WriteSeparatedCodesAvx2};
#else
// Copies whatever kSsse3 became, so without any x86 kernels this row is the portable one too.
constexpr Kernels kAvx2 = kSsse3;
#endif

constexpr std::array<Kernels, 4> kTable = {kPortable, kSse2, kSsse3, kAvx2};
// Checks only the number of rows; their order must be kept in step with SimdLevel by hand, because
// KernelsFor uses the enumerator as the index.
static_assert(kTable.size() == static_cast<std::size_t>(SimdLevel::kAvx2) + 1);

}  // namespace

char* ReadShortFieldRunPortable(RunState& state, const unsigned char* end, char* w,
                                const char* w_end) {
  return ReadRunBlocks(state, end, w, w_end, PortableKernel{});
}

char* ReadShortFieldRunPortableCounting(RunState& state, const unsigned char* end, char* w,
                                        const char* w_end) {
  return ReadRunBlocks<true>(state, end, w, w_end, PortableKernel{});
}

const Kernels& KernelsFor(SimdLevel level) noexcept {
  return kTable[static_cast<std::size_t>(level)];
}

}  // namespace glyphmill::detail
