#pragma once
// The scanner's loops over bytes, sixteen at a time where the machine has
// SSE2 and one at a time elsewhere: the prefilter's code marks, and the runs
// the lexer passes over.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glyphmill/text_place.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glyphmill::notations {

// The longest mark of fixed length ("codep"); the search reports a mark only
// when all of it lies in the text, so the last kMarkLength - 1 bytes of a
// piece that goes on are looked at again with the next.
inline constexpr std::size_t kMarkLength = 5;

// The first position at or after `from` where a mark starts, or npos. The
// marks, ASCII letters in either case:
//   chr  char  byte  codep  &#          the openers' names (Chr(, ChrW$(, CHAR(,
//                                       NCHAR(, [char], (char), fromCharCode,
//                                       fromCodePoint, bytes(, new byte[] {, &#97;)
//   new, blanks, [                      C#'s new string(new[] {...})
//   \x \u \0 ... \7, `x `u `0 ... `7    code escapes in string literals
// A "new" whose blanks run to the end of `text` counts (the [ may follow).
// Text with none of them after a point holds no expression past it,
// whatever its lexical state, so the lexer need not walk it. Reads nothing
// outside `text`, allocates nothing.
//   FindCodeMark("x = Chr(104)", 0)  -> 4
//   FindCodeMark("print('\\x41')", 0) -> 7
//   FindCodeMark("def f(a): return a", 0) -> npos
std::size_t FindCodeMark(std::string_view text, std::size_t from);

// The last position at or after `from` where a mark starts (as
// FindCodeMark finds them), or npos; searched from the end, so that text
// where marks are dense costs little.
//   FindLastCodeMark("Chr(104) & Chr(105)", 0) -> 11
//   FindLastCodeMark("Chr(104) & Chr(105)", 12) -> npos
std::size_t FindLastCodeMark(std::string_view text, std::size_t from);

// Moves `place` (1-based line, and column in characters: a UTF-8
// continuation byte takes none) over `piece`, as PlaceCounter does past a
// file's first bytes (which may be a byte order mark, and are its to count).
//   {1, 1} over "ab\ncaf\xC3\xA9" -> {2, 5}
void AdvancePlace(std::string_view piece, TextPlace& place);

// One to twelve bytes the lexer stops at (more are not kept), ready for the
// vector compare: made once for a lexical state, used for every run in it.
class StopSet {
 public:
  static constexpr std::size_t kMost = 12;
  StopSet() : StopSet(std::string_view("\n")) {}
  explicit StopSet(std::string_view bytes);
  // The same, and `gated` too, which Mask reports only where one of `after`
  // (one to three bytes) follows it, and then one of `then` when that is not
  // empty: the lexer's < matters only in <!-- and <script. Find stops at
  // every `gated` all the same.
  //   StopSet("&", '<', "!sS").Mask("<p><script") -> bit 3
  StopSet(std::string_view bytes, char gated, std::string_view after, std::string_view then = {});

  // The first position in [from, limit) whose byte is one of the set, else
  // `limit` (limit <= text.size()).
  //   StopSet("\n").Find("abc\ndef", 0, 7) -> 3
  std::size_t Find(std::string_view text, std::size_t from, std::size_t limit) const {
    // Runs are often short: the first bytes are looked at one by one.
    for (std::size_t end = from + 4 < limit ? from + 4 : limit; from < end; ++from) {
      if (member_[static_cast<unsigned char>(text[from])]) return from;
    }
    return from < limit ? FindFar(text, from, limit) : limit;
  }

  // Of the 64 bytes from `p`: which are stops, bit k for byte k; a gated
  // byte in the last places counts, whatever follows.
  std::uint64_t Mask(const char* p) const;

 private:
  std::size_t FindFar(std::string_view text, std::size_t from, std::size_t limit) const;

  bool member_[256] = {};
  std::size_t count_ = 0;
  std::size_t plain_ = 0;  // of wanted_, the bytes without a gate
  static constexpr std::size_t kFollowers = 3;
  bool gate_ = false;
  bool then_ = false;
  char gated_ = '\0';
  bool after_[256] = {};
  bool then_member_[256] = {};
#if defined(__SSE2__)
  __m128i wanted_[kMost] = {};
  __m128i gated_wanted_ = {};
  __m128i after_wanted_[kFollowers] = {};
  __m128i then_wanted_[kFollowers] = {};
#endif
};

// StopSet::Find for a lexer that stops every few bytes: it keeps the stops
// of the last 64 bytes it looked at, so that each byte is compared once
// however many searches pass over it. The text must not change between
// searches until Reset, nor the set behind a pointer it was given.
//   StopWindow w; w.Find(set, text, 0, n), w.Find(set, text, 5, n), ...
class StopWindow {
 public:
  void Reset() { base_ = std::string_view::npos; }

  // As set.Find(text, from, limit).
  std::size_t Find(const StopSet& set, std::string_view text, std::size_t from, std::size_t limit) {
#if defined(__SSE2__)
    if (&set == set_ && from >= base_ && from - base_ < kWidth) {
      const std::uint64_t rest = mask_ >> (from - base_);
      if (rest != 0) {
        const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(rest));
        return at < limit ? at : limit;
      }
      from = base_ + kWidth;
    }
    return FindFrom(set, text, from, limit);
#else
    return set.Find(text, from, limit);
#endif
  }

 private:
  static constexpr std::size_t kWidth = 64;
  std::size_t FindFrom(const StopSet& set, std::string_view text, std::size_t from,
                       std::size_t limit);

  const StopSet* set_ = nullptr;
  std::size_t base_ = std::string_view::npos;  // of mask_'s first byte
  std::uint64_t mask_ = 0;
};

}  // namespace glyphmill::notations
