#pragma once
// The loop of the decoder's path for runs of short fields (one to three
// digits, each followed by ", "), shared by the kernels of every
// vector level: each instantiates it inside a function built for its level,
// with the classifier and the code writer of that level.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "block_masks.h"
#include "code_range.h"

namespace glyphmill::detail {

// A field of one to three digits followed directly by ", ", the common case,
// which needs no reader.
struct ShortField {
  std::size_t digits = 0;  // 0: a field of another shape
  unsigned value = 0;
};

// Reads a short field at `p`; fewer than five bytes before `end` always give
// "another shape", for the general path. Without a branch per digit: random
// codes have one, two or three digits unpredictably.
inline ShortField ReadShortField(const unsigned char* p, const unsigned char* end) noexcept {
  if (end - p < 5) return {};
  const std::uint32_t word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                             std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  // A byte is a digit exactly when its value minus '0' is below 10: bit 7 of
  // each byte of `other` marks one that is not (the low seven bits cannot
  // carry into the next byte).
  const std::uint32_t values = word ^ 0x30303030U;
  const std::uint32_t other = (((values & 0x7F7F7F7FU) + 0x76767676U) | values) & 0x80808080U;
  const auto digits =
      static_cast<std::size_t>(other == 0 ? 4 : static_cast<unsigned>(std::countr_zero(other)) / 8);
  if (digits == 0 || digits == 4 || p[digits] != ',' || p[digits + 1] != ' ') return {};
  static constexpr unsigned kWeights[4][3] = {{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}};
  const unsigned* weight = kWeights[digits];
  return {digits, (values & 0xFF) * weight[0] + ((values >> 8) & 0xFF) * weight[1] +
                      ((values >> 16) & 0xFF) * weight[2]};
}

// The code of every field of one to three plain digits, by its value, so
// that limiting to the code range costs one load and no branch.
inline constexpr std::array<unsigned char, 1000> kShortFieldCodes = [] {
  std::array<unsigned char, 1000> table{};
  for (unsigned value = 0; value < table.size(); ++value) table[value] = CodeOfSmallInteger(value);
  return table;
}();

// The value of a field of a run that ends at `comma`, from the three bytes
// before it, which are digits or the ", " before a shorter field (no
// digits). Branch-free: field lengths in a run are not predictable.
inline unsigned ShortFieldValueBefore(const unsigned char* comma) noexcept {
  // Hundreds, tens and ones from the low byte up (with the comma above them,
  // cleared below).
  std::uint32_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, comma - 3, sizeof word);
  } else {
    word = comma[-3] | (std::uint32_t{comma[-2]} << 8) | (std::uint32_t{comma[-1]} << 16);
  }
  // Inside a run only the digits have bit 4 set (',' is 0x2C, ' ' 0x20).
  const std::uint32_t digits = ((word >> 4) & 0x010101U) * 0xFFU;
  const std::uint32_t values = word & 0x0F0F0FU & digits;
  return (values & 0xFFU) * 100 + ((values >> 8) & 0xFFU) * 10 + (values >> 16);
}

inline unsigned char ShortFieldCodeBefore(const unsigned char* comma) noexcept {
  return kShortFieldCodes[ShortFieldValueBefore(comma)];
}

// The commas of `commas` (each ending a field of a run in the block at `p`)
// whose fields are limited: worth below 9 or above 255. One by one, for the
// kernels without vectors.
inline std::uint64_t LimitedCommasOneByOne(const unsigned char* p, std::uint64_t commas) noexcept {
  std::uint64_t limited = 0;
  for (std::uint64_t left = commas; left != 0; left &= left - 1) {
    const auto at = static_cast<unsigned>(std::countr_zero(left));
    const unsigned value = ShortFieldValueBefore(p + at);
    if (value < kLowestCode || value > kHighestCode) limited |= std::uint64_t{1} << at;
  }
  return limited;
}

// Writes at `w` the codes of the fields of a run that end at `commas` in the
// block at `p`, one by one, and returns their end.
inline char* WriteShortFieldCodes(const unsigned char* p, std::uint64_t commas, char* w) noexcept {
  for (; commas != 0; commas &= commas - 1) {
    *w++ = static_cast<char>(ShortFieldCodeBefore(p + std::countr_zero(commas)));
  }
  return w;
}

// A block's commas, and the bytes in it at which a run of short fields stops
// (see RunBreaks).
struct BlockScan {
  std::uint64_t commas = 0;
  std::uint64_t breaks = 0;
};

// The scan of a block from its masks, `before` holding the last block's
// masks (and then this one's).
inline BlockScan ScanFromMasks(const BlockMasks& masks, const unsigned char* p,
                               BlockMasks& before) noexcept {
  const BlockScan scan{masks.commas, RunBreaks(masks, before, p[kBlockSize] == ' ')};
  before = masks;
  return scan;
}

// Where a run of short fields stands after the blocks read so far.
struct RunState {
  const unsigned char* next = nullptr;     // the next block to read
  const unsigned char* run_end = nullptr;  // the start of the field after the last one read
  // The last block's masks; before the first, the comma of the ", " that
  // ends the field before it (the SSE2 and SSSE3 scan keeps only the commas,
  // and finds an empty field at the first byte from that comma; no scan
  // reads the blanks of the block before).
  BlockMasks before{.commas = std::uint64_t{1} << 62};
  bool stopped = false;  // the run has stopped
  // Fields read so far that are limited (worth below 9 or above 255),
  // counted only by ReadRunBlocks<true>.
  std::size_t limited = 0;
};

// Reads blocks from state.next at a fixed stride (one block's work does not
// wait for the last one's), while more than a block is left before `end`,
// `w_end - w` is at least kBlockSize and the run goes on; writes the codes of
// the fields read at `w` and returns their end. The blocks need three
// readable bytes before them; the first starts at a field, after a short
// field and its ", ", so that the third byte before it is a digit (the SSE2
// kernel's arithmetic on the first field needs a digit or a delimiter
// there). `kernel.Scan(p, before)` gives a block's scan (it may keep the
// masks of the last block in `before`), and
// `kernel.WriteCodes(p, commas, w)` writes the codes of the fields that end
// at `commas` (writing at most kBlockSize bytes) and returns their end; a
// kernel may have a faster `WriteBlockCodes` for the commas of a whole block
// of the run. `kCountLimited`: also adds to state.limited the fields read
// that are limited, which `kernel.LimitedCommas(p, commas)` picks out of
// the commas of a block, or which a kernel that WritesLimits marks (at
// least at the limited commas) while it writes the codes.
template <class Kernel>
concept WritesLimits = requires(Kernel kernel, const unsigned char* p, std::uint64_t commas,
                                char* w, std::uint64_t& limited) {
  kernel.WriteCodesAndLimits(p, commas, w, limited);
  kernel.WriteBlockCodesAndLimits(p, commas, w, limited);
};

template <bool kCountLimited = false, class Kernel>
[[gnu::always_inline]] inline char* ReadRunBlocks(RunState& state, const unsigned char* end,
                                                  char* w, const char* w_end, Kernel kernel) {
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(kBlockSize);
  // A field ends at a comma with a blank after it, so a block ends at most
  // half as many fields as it has bytes: after the first block, each needs
  // that much more room. Counted once, so that the loop checks one count.
  const std::ptrdiff_t room = w_end - w;
  const std::ptrdiff_t left = end - state.next;
  if (left <= kBlock || room < kBlock) return w;
  std::ptrdiff_t blocks = std::min((left - 1) / kBlock, (room - kBlock) / (kBlock / 2) + 1);
  const unsigned char* p = state.next;
  const unsigned char* const first = p;
  BlockMasks before = state.before;
  std::uint64_t last_commas = 0;  // of the last whole block of the run read
  for (; blocks > 0; --blocks) {
    const BlockScan scan = kernel.Scan(p, before);
    if (scan.breaks != 0) [[unlikely]] {
      const std::uint64_t ended = CommasBeforeBreak(scan.commas, scan.breaks);
      if constexpr (kCountLimited && WritesLimits<Kernel>) {
        std::uint64_t limited = 0;
        w = kernel.WriteCodesAndLimits(p, ended, w, limited);
        state.limited += static_cast<std::size_t>(std::popcount(limited & ended));
      } else {
        w = kernel.WriteCodes(p, ended, w);
        if constexpr (kCountLimited) {
          state.limited += static_cast<std::size_t>(std::popcount(kernel.LimitedCommas(p, ended)));
        }
      }
      state.run_end = ended != 0   ? p + ShortFieldRunLength(ended)
                      : p != first ? p - kBlock + ShortFieldRunLength(last_commas)
                                   : state.run_end;
      state.next = p;
      state.before = before;
      state.stopped = true;
      return w;
    }
    if constexpr (kCountLimited && WritesLimits<Kernel>) {
      std::uint64_t limited = 0;
      w = kernel.WriteBlockCodesAndLimits(p, scan.commas, w, limited);
      state.limited += static_cast<std::size_t>(std::popcount(limited & scan.commas));
    } else {
      if constexpr (requires { kernel.WriteBlockCodes(p, scan.commas, w); }) {
        w = kernel.WriteBlockCodes(p, scan.commas, w);
      } else {
        w = kernel.WriteCodes(p, scan.commas, w);
      }
      if constexpr (kCountLimited) {
        state.limited +=
            static_cast<std::size_t>(std::popcount(kernel.LimitedCommas(p, scan.commas)));
      }
    }
    last_commas = scan.commas;
    p += kBlockSize;
  }
  if (p != first) state.run_end = p - kBlock + ShortFieldRunLength(last_commas);
  state.next = p;
  state.before = before;
  return w;
}

}  // namespace glyphmill::detail
