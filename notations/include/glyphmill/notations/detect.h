#pragma once
// Which notation a text is written in.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

// The notation whose reader reads all of `input` (blanks and line breaks
// around it allowed) as the writer of that notation means it, or none when no
// reader does. kChrDollar only when DecodeCodes already reads the input as
// written: EncodeText of its result gives the input back. A reader counts
// when it read a code (any text is HTML without one); when none did, the
// first that read a string literal counts ("\"hello\"" -> kBasic).
//   "CHR$(72, 105)" -> kChrDollar        "CHR$(72,105)" -> kBasic
//   "CHR$(65) + CHR$(66)" -> kBasic      "CHR$(&H41)" -> kBasic
//   "chr$(72, 105)" -> kBasic            "Chr(72) & Chr(105)" -> kVb
//   "String.fromCharCode(72, 105)" -> kJs
//   "72, 105" -> kDecimal                "48 69" -> kHex
//   "/etc/passwd" -> none                "" -> none
// Where two readers read the input alike, the earlier in NotationId wins.
// An input longer than AutoDecoder::kDecisionBytes is judged by that much of
// its start, as AutoDecoder judges it. Does not throw except std::bad_alloc.
std::optional<NotationId> DetectNotation(std::string_view input);

// Decodes notation that arrives in pieces, in the notation DetectNotation
// finds: every reader reads the first kDecisionBytes (or all of a shorter
// input; while no reader has read a code, up to kMaxStepBytes more) and the
// first that reads it, in DetectNotation's order, reads the rest. Nothing is appended before the
// notation is decided. Memory stays bounded: about kDecisionBytes for each reader until then, one
// reader's after.
//   Feed("Chr(72) & "), Feed("Chr(105)"), Finish -> "Hi", Notation() kVb
//   Feed("/etc/passwd"), Finish -> throws DecodeError at the place where
//       the reader that read furthest stopped, naming it
class AutoDecoder {
 public:
  static constexpr std::size_t kDecisionBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxStepBytes = Decoder::kMaxStepBytes;

  AutoDecoder();
  ~AutoDecoder();
  AutoDecoder(AutoDecoder&&) noexcept;
  AutoDecoder& operator=(AutoDecoder&&) noexcept;

  // Throws DecodeError when no reader reads the input, or when the chosen
  // one refuses what comes later.
  void Feed(std::string_view chunk, std::string& out);
  void Finish(std::string& out);

  // The notation once decided.
  std::optional<NotationId> Notation() const noexcept { return chosen_; }

 private:
  struct Candidates;
  void Decide(bool at_end, std::string& out);

  std::unique_ptr<Candidates> candidates_;  // until decided
  std::optional<Decoder> decoder_;          // the chosen reader after
  std::optional<NotationId> chosen_;
  std::size_t fed_ = 0;
};

}  // namespace glyphmill::notations
