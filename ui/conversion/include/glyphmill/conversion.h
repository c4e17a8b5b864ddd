#pragma once
// What the front ends that convert through the notation library decide
// alike, so that glyphmill-cli and the Python module give the same result
// for the same request: which path an encode or a decode takes, which way
// the text side's code page turns, what the core's notation refuses on its
// way through a code page, and the text a reader reads. The front ends keep
// their own words for where a refusal stands; this holds no platform call.
//
//   encode, chr$                       -> the core's TextEncoder, through the
//                                         code page to its bytes, bytes below 9 refused
//   encode, vb --unit utf16            -> the notation library's Encoder; the
//                                         input is read from code page bytes
//   decode, chr$                       -> the core's CodeDecoder over the bytes as they are
//   decode, js or auto                 -> SourceText, then the notation's reader;
//                                         the decoded text goes to code page bytes

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyphmill/code_page.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/notation.h"
#include "glyphmill/notations/source_text.h"
#include "glyphmill/text_place.h"

namespace glyphmill::conversion {

// Which way a run converts: text to notation, or back.
enum class Direction { kEncode, kDecode };

// ----- the plan: which path -----

// How an encode writes. A default plan is chr$ as the core writes it.
struct EncodePlan {
  notations::EncodeOptions options;
  // chr$ with no unit, literals or width: the core's own TextEncoder, which
  // on its way through a code page refuses bytes below 9. Every other
  // request, chr$ with any of those too, goes through notations::Encoder.
  bool core = true;
};

// The notation an encode names, in any case; none, with `error` set, for
// another name:
//   "VB" -> kVb    "cobol" -> unknown notation 'cobol' (chr$, basic, ..., hex)
std::optional<notations::NotationId> EncodeNotationNamed(std::string_view name, std::string& error);

// The unit an encode names, none when it names none; false, with `error`
// set, for a name that is no unit:
//   "utf16" -> kUtf16    "words" -> unknown unit 'words' (bytes, utf16 or codepoints)
bool UnitNamed(const std::optional<std::string>& name, std::optional<notations::Unit>& unit,
               std::string& error);

// The plan of an encode of notation `id`, or none with `error` set to
// CheckEncodeOptions' words when the notation has no such form. `width` is
// none or at least 1 (a front end refuses 0 in its own words before).
//   chr$                        -> core
//   chr$, unit bytes            -> the notation library (a unit was named)
//   chr$, literals              -> none: CheckEncodeOptions refuses it
std::optional<EncodePlan> PlanEncode(notations::NotationId id, std::optional<notations::Unit> unit,
                                     bool literals, std::optional<std::size_t> width,
                                     std::string& error);

// The three above in their order: the notation, the unit, the options.
std::optional<EncodePlan> PlanEncode(std::string_view notation,
                                     const std::optional<std::string>& unit, bool literals,
                                     std::optional<std::size_t> width, std::string& error);

// How a decode reads. A default plan is chr$ as the core reads it.
struct DecodePlan {
  // None: auto, the notation that what the input holds decides.
  std::optional<notations::NotationId> notation = notations::NotationId::kChrDollar;
  // chr$: the core's CodeDecoder over the input's bytes as they are, a UTF-8
  // mark too. Every other notation, and auto, reads the text the input
  // holds (SourceText).
  bool core = true;
};

// The plan of a decode of the notation named `name` in any case, or of
// "auto"; none, with `error` set, for another name:
//   "CHR$" -> chr$, core    "auto" -> auto    "cobol" -> unknown notation
//   'cobol' (chr$, basic, ..., hex, or auto)
std::optional<DecodePlan> PlanDecode(std::string_view name, std::string& error);

// ----- the text side's code page -----

// Whether a code of notation `id` with `unit` (none: its first) counts a
// byte: then the text side is the code page's bytes; otherwise it is
// characters, read and written as UTF-8.
//   chr$ -> true    vb -> true    vb, utf16 -> false    js -> false
bool CountsBytes(notations::NotationId id, std::optional<notations::Unit> unit);

// Where a TextStream stopped.
struct TextFailure {
  // Of the first input byte not converted, over all input fed.
  std::uint64_t offset = 0;
  std::string message;
  // The code page itself wrote a byte below 9 (UTF-16's 0 of every ASCII
  // character): no input byte is to blame, and `message` says where in the
  // code page's bytes it stands.
  bool written = false;
};

// The text side of a conversion through a code page, in one direction. A
// character may be split anywhere between two Feeds.
class TextStream {
 public:
  // `refuses_below_nine` only with kToCodePage: the core's chr$ decodes
  // every byte below 9 as 9, so a text whose code page bytes hold one
  // cannot come back through it.
  TextStream(const CodePage& page, CodePageDirection direction, bool refuses_below_nine);

  // Appends the conversion of `in` to `out`; false with `failure` set at
  // the first character or byte that does not convert or would not come
  // back: a character U+0000 to U+0008 ("a\x01" refused at offset 1, as
  // DescribeCharacterBelowNine says), or a byte below 9 that the code page
  // wrote (DescribeByteBelowNine, `failure.written`).
  bool Feed(std::string_view in, std::string& out, TextFailure& failure);
  // Ends the stream: fails when the input ended inside a character.
  bool Finish(std::string& out, TextFailure& failure);

  CodePageDirection Direction() const { return direction_; }

 private:
  // Whether the code page bytes that `out` gained from `start` on come back.
  bool CheckWritten(const std::string& out, std::size_t start, TextFailure& failure);

  std::string name_;  // of the code page, as given
  CodePageStream stream_;
  CodePageDirection direction_;
  bool refuses_below_nine_;
  std::uint64_t fed_ = 0;
  std::uint64_t written_ = 0;  // code page bytes out so far
};

// The text side of an encode: a notation that counts bytes encodes the code
// page's bytes of the text (kToCodePage), and the core's chr$ refuses those
// below 9; one that counts characters reads the input as code page bytes
// (kFromCodePage).
TextStream EncodeTextStream(const CodePage& page, const EncodePlan& plan);

// The text side of a decode of notation `id`, once known: a notation that
// counts bytes decodes to the code page's bytes (kFromCodePage); one that
// counts characters to text, written as code page bytes (kToCodePage).
TextStream DecodeTextStream(const CodePage& page, notations::NotationId id);

// ----- the refusals' words -----

// What an encode's writer refused, after its place: text that is not UTF-8
// for a notation that counts characters. Without a code page, the front
// end's way to name the text's encoding, `code_page_option`, is suggested:
//   js, "a\xFF", no code page, "--codepage" -> js counts characters and the
//   text is not UTF-8: a byte 0xff cannot start a character (name its
//   encoding with --codepage)
std::string EncodeRefusalReason(const notations::EncodeError& error, notations::NotationId id,
                                bool through_code_page, std::string_view code_page_option);

// What a decode's reader refused, after its place: notations::RefusalReason,
// and when no notation was found (auto), the front end's way to name one:
//   auto, "/etc/passwd", "--notation" -> no notation reads ...; name one
//   with --notation (chr$, basic, ..., hex)
std::string DecodeRefusalReason(const notations::DecodeError& error,
                                std::optional<notations::NotationId> read_as,
                                std::string_view notation_option);

// ----- the reading of a decode -----

// What DecodeReader throws for an input whose text cannot be read: a lone
// surrogate of UTF-16, an odd last byte (SourceText's refusals). The
// readers' own refusals stay notations::DecodeError.
class SourceError : public notations::NotationError {
 public:
  using NotationError::NotationError;
};

// A decode's reading, as its plan says: the core's CodeDecoder over the
// bytes as they are, or each input's text (a UTF-8 mark dropped, UTF-16
// made UTF-8) read by the named notation's reader or by the one that auto
// finds. The text goes to the reader in pieces of at most kPieceBytes, so
// that a big chunk is never held twice.
class DecodeReader {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  // With `count_text`, TextRead counts the text read so far, for a front end
  // that places a refusal in one of several inputs.
  explicit DecodeReader(const DecodePlan& plan, bool count_text = false);

  // Starts the next input, whose mark is looked for afresh; the first input
  // needs none. Appends the decoding of what the input before still held
  // back (an input shorter than a mark). Throws as Feed does.
  void StartInput(std::string& out);
  // Appends the decoding of `chunk`; what it cuts short waits for the next.
  // Throws SourceError, or notations::DecodeError for what the reader
  // refuses; its offset and place are in all the text read, or in the
  // bytes on the core's path (which refuses nothing).
  void Feed(std::string_view chunk, std::string& out);
  // Ends the last input's text, as Finish does first: a front end that
  // acts on each piece read (auto's notation, once known) sees that piece
  // before the reader's end. Throws as Feed does.
  void EndInput(std::string& out);
  // Appends the rest; throws as Feed does.
  void Finish(std::string& out);

  // The notation read, once known (auto decides on what it has read).
  std::optional<notations::NotationId> Notation() const;
  // False on the core's path, which reads the bytes as they are.
  bool ReadsText() const { return !core_; }
  // How the current input's text is held (kBytes until its first bytes
  // tell, and always on the core's path).
  const notations::SourceText& Source() const { return source_; }
  // With count_text: the text read so far; its Bytes and Place are where the
  // next text starts.
  const PlaceCounter& TextRead() const { return counted_; }

 private:
  void Read(std::string_view text, std::string& out);
  // Finishes the SourceText and reads what it held back, an empty text too
  // when `read_empty`.
  void EndSource(std::string& out, bool read_empty);

  std::optional<notations::NotationId> named_id_;
  bool core_;
  bool count_text_;
  bool started_ = false;     // an input has begun
  bool text_ended_ = false;  // its SourceText is finished
  std::optional<CodeDecoder> core_decoder_;
  std::optional<notations::Decoder> named_;
  std::optional<notations::AutoDecoder> automatic_;
  notations::SourceText source_;
  std::string text_;  // one piece of text between SourceText and the reader
  PlaceCounter counted_;
};

}  // namespace glyphmill::conversion
