#pragma once
// Text to the code notation of another language.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/encode_text.h"
#include "glyphmill/notations/notation.h"
#include "glyphmill/notations/notation_error.h"
#include "glyphmill/text_place.h"

namespace glyphmill::notations {

struct WriterStyle;

struct EncodeOptions {
  NotationId notation = NotationId::kChrDollar;
  // What one code counts; none: the notation's default (NotationUnits).
  std::optional<Unit> unit;
  // Runs of printable characters as the language's string literal, only the
  // rest as codes: "ab\r\n" in vb -> "ab" & Chr(13) & Chr(10).
  bool literals = false;
  // Lines of at most about this many characters (a code is never split);
  // 0 keeps everything on one line.
  std::size_t width = 0;
};

// Why a notation cannot honour `options` (a unit it does not count in,
// --literals or --width where it has no such form, naming the notations that
// have one), or the empty text when it can.
std::string CheckEncodeOptions(const EncodeOptions& options);

// What a writer refuses: text that is not UTF-8 for a notation whose unit is
// characters, at the first bad byte.
using EncodeError = NotationError;

// Encodes a text that arrives in pieces split anywhere, in constant memory;
// everything it appends, in order, is the notation of the whole text.
//   vb:  "ab\r\n" -> Chr(97) & Chr(98) & Chr(13) & Chr(10)
//   js:  "a😀" -> String.fromCharCode(97, 55357, 56832)
//   js --literals: "ab\r\n" -> "ab\r\n"
//   c --literals: "\x01" "2" -> "\0012" (escapes never run into the next character)
// chr$ is exactly EncodeText. The empty text gives the language's empty
// string (vb "", python bytes([]), chr$ nothing).
class Encoder {
 public:
  // Throws std::invalid_argument with CheckEncodeOptions' text when that is not empty.
  explicit Encoder(const EncodeOptions& options);
  ~Encoder();
  Encoder(Encoder&&) noexcept;
  Encoder& operator=(Encoder&&) noexcept;

  // Throws EncodeError for input the notation cannot write; what was
  // appended before stays valid up to the bad byte.
  void Feed(std::string_view chunk, std::string& out);
  void Finish(std::string& out);

  // The notation of a whole text in one go, for an Encoder that has been fed
  // nothing: when the notation's form has no literals and no line breaks,
  // and every code of `text` is a byte's (a byte unit, or ASCII text), the
  // exact length of what Feed and Finish would append; none for every other
  // case, which only Feed writes.
  //   vb, "hi" -> 19 (Chr(104) & Chr(105));  vb --literals, "hi" -> none
  std::optional<std::size_t> WholeLength(std::string_view text) const;
  // Writes what WholeLength(text) measured, exactly that many bytes, at
  // `out`, and returns its end; the Encoder then takes no more. Does not
  // allocate or throw.
  char* WriteWhole(std::string_view text, char* out);

 private:
  std::size_t FeedPlain(std::string_view chunk, std::string& out);
  [[noreturn]] void Refuse(std::string_view chunk, std::size_t at, const std::string& reason) const;
  void Unit16(std::uint32_t unit, std::string& out);
  void Value(std::uint32_t value, std::string& out);
  void Code(std::uint32_t value, std::string& out);
  void LiteralUnit(std::uint32_t value, std::string& out);
  void Separate(std::size_t next_length, std::string& out);
  void LineBreak(std::string& out);
  void CloseLiteral(std::string& out);

  EncodeOptions options_;
  std::unique_ptr<const WriterStyle> style_;
  // What each code below 256 adds after the first, when that is always the same.
  static constexpr std::size_t kPieceRoom = 16;
  std::vector<std::string> pieces_;
  std::vector<char> piece_bytes_;  // the pieces, kPieceRoom bytes apart
  std::array<unsigned char, 256> piece_lengths_{};
  std::size_t longest_piece_ = 0;
  bool all_pieces_alike_ = false;  // in length
  bool pieces_by_digits_ = false;  // one length more from 10 and from 100 on
  Unit unit_;
  TextEncoder chr_dollar_;
  std::size_t offset_ = 0;     // bytes fed so far
  PlaceCounter counted_;       // over the pieces before this one (character units only)
  std::uint32_t pending_ = 0;  // code point of an unfinished UTF-8 sequence
  int pending_left_ = 0;       // its continuation bytes still to come
  std::uint32_t pending_min_ = 0;
  bool started_ = false;  // the opening is written
  bool in_literal_ = false;
  std::size_t line_length_ = 0;
  std::size_t continuations_ = 0;
  std::size_t items_in_call_ = 0;
};

// The whole text at once; the same as one Feed and Finish.
std::string Encode(std::string_view text, const EncodeOptions& options);

}  // namespace glyphmill::notations
