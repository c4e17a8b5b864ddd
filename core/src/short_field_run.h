#pragma once
// The loop of the decoder's path for runs of short fields (one to three
// digits, or none, each followed by ", "), shared by the kernels of every
// vector level: each instantiates it inside a function built for its level,
// with the classifier and the code writer of that level.

#include <cstddef>
#include <cstdint>

#include "block_masks.h"

namespace glyphmill::detail {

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
  BlockMasks before;                       // the last block's masks
  bool stopped = false;                    // the run has stopped
};

// Reads blocks from state.next at a fixed stride (one block's work does not
// wait for the last one's), while more than a block is left before `end`,
// `w_end - w` is at least kBlockSize and the run goes on; writes the codes of
// the fields read at `w` and returns their end. The blocks need three
// readable bytes before them; the first starts at a field, after a field and
// its ", ". `kernel.Scan(p, before)` gives a block's scan (it may keep the
// masks of the last block in `before`), and
// `kernel.WriteCodes(p, commas, w)` writes the codes of the fields that end
// at `commas` (writing at most kBlockSize bytes) and returns their end.
template <class Kernel>
[[gnu::always_inline]] inline char* ReadRunBlocks(RunState& state, const unsigned char* end,
                                                  char* w, const char* w_end, Kernel kernel) {
  const unsigned char* p = state.next;
  const unsigned char* run_end = state.run_end;
  BlockMasks before = state.before;
  bool stopped = false;
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(kBlockSize);
  while (end - p > kBlock && w_end - w >= kBlock) {
    const BlockScan scan = kernel.Scan(p, before);
    const std::uint64_t ended = CommasBeforeBreak(scan.commas, scan.breaks);
    w = kernel.WriteCodes(p, ended, w);
    if (ended != 0) run_end = p + ShortFieldRunLength(ended);
    if (scan.breaks != 0) {
      stopped = true;
      break;
    }
    p += kBlockSize;
  }
  state.next = p;
  state.run_end = run_end;
  state.before = before;
  state.stopped = stopped;
  return w;
}

}  // namespace glyphmill::detail
