#pragma once
// What a lenient decode passed over or changed, in words for the user, and
// what they likely meant. It reads the same notation as the decoder, beside
// it, or is the decoder itself (Feed and Finish with `out`), in one reading
// that gives exactly CodeDecoder's bytes.
//   "CHR$(72,105)"        -> 1:8: ignored after the number 72: ",105"
//                            hint: put a blank after each comma ...
//   "CHR$(65) + CHR$(66)" -> 1:10: ignored after the number 65: "+ 66"
//                            hint: ... try --notation basic
//   "chr$(72, 105)"       -> 1:1: no number in "chr72": gives 9 (TAB)
//   "CHR$(&H41)"          -> hint: write &h for hexadecimal ...
//   "CHR$(72, 105)"       -> nothing

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/decode_fields.h"

namespace glyphmill {

struct DecodeNote {
  enum class Kind {
    kIgnored,   // text after a field's number
    kNoNumber,  // a field without a number, which gives 9
    kLimited,   // a number outside 9..255, limited to 9 or 255
  };
  Kind kind = Kind::kIgnored;
  TextPosition at;
  std::string text;  // the words after the position, e.g. `no number in "chr72": gives 9 (TAB)`
};

enum class DecodeHint {
  kBlankAfterComma,  // "72,105": only ", " separates codes
  kOneCall,          // several CHR$(...) lines read as one field
  kLowerCaseHex,     // "&H41" loses its H and reads as octal
  kCapitalName,      // "chr$(": lower-case letters are not dropped
  kNotation,         // the text reads as another notation
};

// How a hint names another notation: as the command-line option, or in words.
enum class HintStyle { kCommandLine, kDialog };

class DecodeReport final : private FieldSink {
 public:
  // Notes kept in full; further ones are only counted.
  static constexpr std::size_t kKeptNotes = 16;

  DecodeReport();
  DecodeReport(const DecodeReport&) = delete;
  DecodeReport& operator=(const DecodeReport&) = delete;

  // The report on one whole text.
  static std::vector<std::string> LinesFor(std::string_view notation, std::size_t max_notes,
                                           HintStyle style);
  static std::string SummaryFor(std::string_view notation);

  // Notation in pieces split anywhere; Finish ends the input.
  void Feed(std::string_view chunk);
  void Finish();
  // The same while decoding: appends to `out` what CodeDecoder's Feed and
  // Finish of the same pieces append, so that the notes cost no second
  // reading. One input goes through one pair or the other, not both.
  //   Feed("CHR$(72,105"), Feed(")"), Finish -> out "H", note at 1:8
  void Feed(std::string_view chunk, std::string& out);
  void Finish(std::string& out);
  // DecodeCodes(notation), read whole as Feed and Finish with `out` read it.
  std::string Decode(std::string_view notation);

  // True when the decode passed over nothing but blanks and line breaks.
  bool Clean() const { return note_count_ == 0 && hints_.empty(); }
  std::size_t NoteCount() const { return note_count_; }
  const std::vector<DecodeNote>& KeptNotes() const { return notes_; }
  const std::vector<DecodeHint>& Hints() const { return hints_; }
  // The notation that reads the text as meant, when it is not chr$.
  const std::string& LikelyNotation() const { return notation_; }

  // One line per note, the first `max_notes` of them, then "N more notes",
  // then one line per hint; "line:column: " starts every note.
  std::vector<std::string> Lines(std::size_t max_notes, HintStyle style) const;
  // Everything in one line: the first note, how many more, the first hint.
  std::string Summary() const;

 private:
  class Decoding;

  void OnField(const FieldReading& field) override;
  void OnPlainFields(std::string_view codes) override;
  // Once the kept notes are full, limited fields are only counted.
  bool TakesLimitedInBulk() const override { return notes_.size() >= kKeptNotes; }
  void OnLimitedPlainFields(std::size_t count) override { note_count_ += count; }
  void OnInput(std::string_view bytes, bool short_fields) override;
  // Counts one more note; true while its words are still kept.
  bool CountNote();
  void AddHint(DecodeHint hint);
  bool HasHint(DecodeHint hint) const;
  void ScanRaw(std::string_view chunk);
  void KeepLastBytes(std::string_view chunk);
  std::string HintText(DecodeHint hint, HintStyle style) const;

  FieldWalker walker_;
  std::string* out_ = nullptr;  // where the codes go, while a Feed or Finish with `out` runs
  std::vector<DecodeNote> notes_;
  std::size_t note_count_ = 0;
  std::vector<DecodeHint> hints_;
  std::string notation_;
  std::string head_;        // the input's first bytes, for telling its notation
  std::string last_bytes_;  // the input's last four bytes, for patterns across pieces
};

}  // namespace glyphmill
