#pragma once
// The code notation of another language back to text, exactly: what the
// language's own interpreter or compiler would make of the expression, or a
// refusal that says where and why.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/notations/notation.h"
#include "glyphmill/notations/notation_error.h"
#include "glyphmill/text_place.h"

namespace glyphmill::notations {

// What a reader refuses: the place and the reason.
using DecodeError = NotationError;

class ExpressionReader;
class TextSink;

// Decodes notation that arrives in pieces split anywhere, in constant memory
// (one code expression or string escape is held at most). Whatever the cuts,
// the text and any refusal are those of the whole input. One step of an
// expression (a code call, a list element, a name) may span at most 1 MiB;
// a longer one is refused, "one code expression longer than 1 MiB". The input is one
// expression of the language, or statements that build one string
// ("s = Chr(97) & Chr(98)" then "s = s & Chr(99)"); blanks, line breaks,
// comments and line continuations may stand between its parts. What it
// gives is what the language itself computes, or a refusal.
//   vb:   Chr(104) & CHR$(105) & chrw(&H20AC) -> "hi€"      Chr(&H64 Xor 12) -> "h"
//         "a" & vbCrLf -> "a\r\n"                          Chr(x) -> refused: a variable
//         Chr(233 / 2) -> "t" (/ gives 116.5, which Chr rounds half to even)
//         Chr(2^6) -> refused: 2^ reads as a typed number in VBA
//   js:   String.fromCharCode(0x30 + 56, 105) -> "hi"      "\u{1F600}" -> "😀"
//         String.fromCharCode.apply(null, [104, 105]) -> "hi"   String["fromCharCode"](104) -> "h"
//         "\127" -> "W" (a legacy octal escape, read as outside strict mode)
//   python: bytes([104, 0x69]) -> "hi"   b"\x68i" -> "hi"  chr(104.0) -> refused: a float
//         ''.join(map(chr, [104, 105])) -> "hi"          bytes([104]).decode() -> "h"
//         bytes([104]) + 'i' -> refused: bytes and text do not join (a TypeError)
//   c:    {104, 105} -> "hi"             "\x68" "i" -> "hi"  "\x1234" -> refused: > 0xFF
//   csharp: "" + (char)104 + (char)105 -> "hi"   (char)104 + (char)105 -> refused: 209
//   powershell: [char[]](105, 101, 120) -join '' -> "iex"    "I$([char]69)X" -> "IEX"
//         [string][char]73 + [char]69 -> "IE"    [char]73 + [char]69 -> refused: 142
//   sql:  CHAR(104) + 'i' -> "hi"        CHR(104) || CHR(105) -> "hi"
//         CONCAT(CHAR(104, 105), '!') -> "hi!"
//   html: a&#98;&amp; -> "ab&"           &#106&#97 -> "ja"  &#00097; -> "a"
//   hex: 68 69 -> "hi"   decimal: 104, 105 -> "hi"
// Bytes of a byte notation pass as they are; UTF-16 units and code points
// become UTF-8, a surrogate pair one character, a lone surrogate a refusal.
// chr$ is exactly DecodeCodes and refuses nothing.
class Decoder {
 public:
  // The most input one step of an expression may span.
  static constexpr std::size_t kMaxStepBytes = std::size_t{1} << 20;

  explicit Decoder(NotationId id);
  ~Decoder();
  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;

  // Throws DecodeError; what was appended before it stays as it was.
  void Feed(std::string_view chunk, std::string& out);
  void Finish(std::string& out);

  // Codes and string literals read so far (chr$: codes are not counted).
  std::size_t Codes() const noexcept;
  std::size_t Literals() const noexcept;

 private:
  // Reads `text` (what follows the input consumed so far); returns how
  // much of it was consumed.
  std::size_t Run(std::string_view text, bool final, std::string& out);
  // Counts `consumed` (what follows the bytes consumed before) for places.
  void Count(std::string_view consumed);
  // The place of byte `offset` of `next`, which follows the bytes consumed.
  TextPlace PlaceAt(std::string_view next, std::size_t offset) const;

  NotationId id_;
  CodeDecoder chr_dollar_;
  std::unique_ptr<ExpressionReader> reader_;
  std::unique_ptr<TextSink> sink_;
  std::string pending_;       // the unread tail of what was fed
  std::size_t consumed_ = 0;  // bytes of input before pending_
  PlaceCounter counted_;      // over those bytes, but for the columns below
  // Columns of consumed ASCII text without a line feed since the last line
  // feed counted_ saw (most of a notation), which the counter does not see.
  std::size_t plain_columns_ = 0;
  // The place of a high surrogate still waiting for its pair, once its
  // bytes have left pending_.
  TextPlace high_place_;
};

// The whole notation at once; the same as one Feed and Finish.
std::string Decode(std::string_view notation, NotationId id);

// A decode refusal's words as every front end says them, after its place:
// the reason, preceded by the notation it was read in when that is known.
//   vb, "Chr(x)"   -> read as vb: "x" is a variable: only constant codes can be read
//   none (auto)    -> no notation reads this input: it holds no code
std::string RefusalReason(const NotationError& error, std::optional<NotationId> read_as);

}  // namespace glyphmill::notations
