#pragma once
// The fields of a decode, one by one, with where each stands in the input:
// what DecodeCodes made of every field and what its reader passed over. A
// slower companion of CodeDecoder for telling the user what a lenient decode
// ignored; it never changes a result.

#include <cstddef>
#include <string>
#include <string_view>

#include "glyphmill/detail/field_reader.h"

namespace glyphmill {

// A place in the input: a byte offset from its start, and the 1-based line
// (counted at line feeds) and column (in bytes) of that byte.
struct TextPosition {
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;
};

// One field as DecodeCodes reads it. `text` holds the field's bytes with
// C H R $ ( ) dropped, from its first byte that is not a leading space, tab or
// line feed, cut at kFieldTextLimit bytes.
struct FieldReading {
  static constexpr std::size_t kFieldTextLimit = 32;

  TextPosition begin;       // first byte after the previous delimiter
  TextPosition text_begin;  // where `text` starts; `begin` when the field is blank
  std::string_view text;
  std::size_t number_size = 0;  // leading bytes of `text` that the number took
  bool has_number = false;      // digits were read; false gives code 9
  bool limited = false;         // a number that rounds to below 9 or above 255
  // Bytes after the number other than spaces, tabs and line breaks: where
  // the first stands, and its index in `text` (text.size() when cut off).
  bool has_ignored = false;
  TextPosition ignored;
  std::size_t ignored_index = 0;
  unsigned char code = 9;  // the byte DecodeCodes gives for the field
};

class FieldSink {
 public:
  // Called once per field, in order; `field.text` lives until the call ends.
  virtual void OnField(const FieldReading& field) = 0;
  // Called instead of OnField, in the same order, for fields that read as
  // written and need no word: one to three digits worth 10 to 254, followed
  // directly by ", ", in a run of such fields. Gets their codes only.
  virtual void OnPlainFields(std::string_view codes) = 0;
  // Asked before each run of plain fields: true lets the run's
  // OnPlainFields also stand for the fields of one to three digits worth
  // below 10 or above 254 (codes 9 and 255), with the number of them that
  // are limited (worth below 9 or above 255) told to OnLimitedPlainFields
  // right after. For a sink that only counts such fields from some point on:
  // telling where each one stands costs the bulk path its speed.
  virtual bool TakesLimitedInBulk() const { return false; }
  virtual void OnLimitedPlainFields(std::size_t /*count*/) {}
  // Called with every byte fed, in order, in spans that Feed's pieces and
  // the runs of short fields cut: `short_fields` marks a run of fields of one
  // to three digits each followed by ", " (digits, commas and blanks only),
  // which a sink looking for other bytes may pass over.
  virtual void OnInput(std::string_view /*bytes*/, bool /*short_fields*/) {}

 protected:
  ~FieldSink() = default;
};

// Walks notation that arrives in pieces split anywhere and hands every field
// to `sink`, by OnField or, within a run of plain fields, by OnPlainFields
// (and OnLimitedPlainFields);
// the codes of the fields, in order, are DecodeCodes of the concatenated
// pieces. Which plain fields come in bulk depends on where the pieces are
// cut; every other field comes alike. After Finish it starts over.
//   "CHR$(72,105)"  -> one field, text "72,105", number_size 2, code 'H',
//                      ignored at offset 7 (1:8), ignored_index 2
//   "chr$(72, 105)" -> text "chr72" without a number (code 9), then "105"
//   "CHR$(300)"     -> text "300", limited, code 255
class FieldWalker {
 public:
  explicit FieldWalker(FieldSink& sink) : sink_(sink) {}

  void Feed(std::string_view chunk);
  void Finish();

 private:
  void FeedCleaned(unsigned char byte, const TextPosition& at);
  void EndField();
  // Hands over a field of `count` plain digits worth `value` at `offset`,
  // followed by ", ".
  void EndShortField(std::size_t count, unsigned value, const unsigned char* digits,
                     std::size_t offset);
  void StartField(const TextPosition& at);
  // Hands over the run of plain fields at `p`, which a field and its ", "
  // end; returns where the general path goes on.
  const unsigned char* PassPlainRun(const unsigned char* p, const unsigned char* end);
  // The same for a sink that takes limited fields in bulk.
  const unsigned char* PassWholeRun(const unsigned char* p, const unsigned char* end);
  TextPosition PositionOf(std::size_t offset) const;

  FieldSink& sink_;
  detail::FieldReader reader_;
  FieldReading field_;
  std::string text_;
  std::size_t offset_ = 0;  // of the next byte fed
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;  // offset of the current line's first byte
  bool comma_pending_ = false;  // last cleaned byte was a comma, at comma_
  TextPosition comma_;
  bool any_cleaned_ = false;  // some byte other than C H R $ ( ) was seen
  bool in_text_ = false;      // the reader has left the leading blanks
};

}  // namespace glyphmill
