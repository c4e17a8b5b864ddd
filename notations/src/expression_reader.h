#pragma once
// Reads one expression of a language (code calls and string literals joined
// by its concatenation) from text that may arrive in pieces: Read stops where
// it needs more input and goes on from there on the next call.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "hex_pairs.h"
#include "html_text.h"
#include "language.h"
#include "plain_fields.h"
#include "string_literal.h"
#include "text_sink.h"

namespace glyphmill::notations {

enum class ReadMode : unsigned char {
  kWhole,  // the whole input is the expression (statements "s = s & ..." allowed)
  kScan,   // an expression inside source: it ends before whatever does not continue it
};

struct ReadResult {
  bool need_more;        // the piece ended inside something; keep text from `position` on
  std::size_t position;  // with need_more: the first byte to keep; else the expression's end
};

class ExpressionReader {
 public:
  ExpressionReader(NotationId id, ReadMode mode);

  // Reads on in `text` from `position` (`final`: the input ends with `text`);
  // `base` is the offset of text[0] in the whole input. Throws InputFailure.
  ReadResult Read(std::string_view text, std::size_t position, bool final, std::size_t base,
                  TextSink& sink);

  // Codes read so far (a scan only reports expressions with at least one).
  std::size_t Codes() const { return codes_ + html_.codes + hex_.Codes(); }
  // True when a scan's expression went on with something not constant: it
  // ends where its constant part does.
  bool Partial() const { return partial_; }
  // True when a scan's expression is no text in its language: a char plus a
  // char adds their codes in PowerShell and C# ([char]104 + [char]105 is 209);
  // Python's bytes and str do not join; a + after PowerShell's binary -join
  // joins to its separator.
  bool Numeric() const { return numeric_; }
  // String literals begun so far.
  std::size_t Literals() const { return literals_; }
  // Whether a code came from arithmetic ("Chr(100 + 4)"), and whether a
  // string literal or a named constant stands among the codes.
  bool Computed() const { return computed_; }
  bool Literal() const { return literal_; }
  // Of the codes, those written as escapes in string literals ("\x68"), and
  // of those the escapes of an ASCII letter or digit.
  std::size_t EscapeCodes() const { return escape_codes_; }
  std::size_t EscapeWords() const { return escape_words_; }

 private:
  enum class Stage : unsigned char { kStatement, kTerm, kAfter, kList, kListSeparator, kString };
  // What the expression so far is, as its language types it.
  enum class Kind : unsigned char { kNone, kText, kChar, kBytes };

  struct Snapshot {
    Stage stage;
    const CodeConstruct* list;
    const StringOpener* string;
    bool first_term;
    bool after_join;
    std::string groups;
    Kind kind;
    Kind term_kind;
    bool bytes_term;
    bool alone;
    std::size_t codes;
    std::size_t literals;
    std::size_t escape_codes;
    std::size_t escape_words;
  };
  Snapshot Save() const;
  void Restore(const Snapshot& saved);
  // A scan's expression that went on with something not constant: its
  // constant part, as far as the last whole term, marked partial.
  void TakeBackToTermEnd(TextSink& sink);

  std::size_t Skip(std::string_view text, std::size_t pos) const;
  // True when the blanks that Skip stopped at `pos` may still go on: the
  // piece ends inside a line continuation ("`", "\\", " _" and a CR) or in
  // the first bytes of a comment's opener ("/" of "//"), so more input can
  // make it one.
  bool MayContinueBlanks(std::string_view text, std::size_t pos) const;
  std::size_t PlainChain(std::string_view text, std::size_t pos, bool final, TextSink& sink);
  std::size_t PlainList(std::string_view text, std::size_t pos, bool final, TextSink& sink);
  // A term or list element as the writers write it, repeated: the text
  // before its digits (joiner and opener, or the list's separator), where
  // the joiner stands in it (npos: none), and the byte after the digits,
  // which a call's closer takes and a cast's blank or a list's comma leaves.
  struct PlainRun {
    static constexpr std::size_t kRoom = 16;
    PlainRun(std::string_view lead, const CodeConstruct& code, char closer, bool takes_closer,
             std::size_t joiner_at);
    std::array<char, kRoom> text{};
    std::array<unsigned char, kRoom> mask{};
    // The text between two terms' digits, for the path of long runs.
    FieldSeparator between;
    std::size_t size;
    std::size_t joiner;
    const CodeConstruct* construct;
    char close;
    bool takes_close;
  };
  // Reads on from `pos` while the terms repeat `run` exactly, with the
  // effects that PlainChain or PlainList would have; returns where it stopped.
  std::size_t ReadPlainRun(const PlainRun& run, std::string_view text, std::size_t pos,
                           TextSink& sink);
  // Whether joining a term of `kind` once more leaves the expression's kind
  // as it is and refuses nothing.
  bool JoinChangesNothing(Kind kind) const;
  // Whether no construct listed before `plain` has an opener that begins
  // with plain's, so that text matching plain's opener goes to plain.
  bool Unshadowed(const CodeConstruct& plain) const;
  bool Term(std::string_view text, std::size_t& pos, bool final, TextSink& sink);
  // Joins a term of `kind` to the expression so far.
  void Join(Kind kind);
  Kind KindOf(const CodeConstruct& construct) const;
  void OpenGroup(bool concat, std::size_t at);
  // Past the closer of the list being read at `pos`, or npos.
  std::size_t MatchCloser(std::string_view text, std::size_t pos) const;
  // A scan's expression ends before a joined term that is none, without the
  // cost of a refusal: "Chr(97) & name", "Chr(97) & Chr(f(1))".
  bool EndScan() {
    ended_ = true;
    return true;
  }
  // Past `opener` matched at `pos`, or npos; *ran_out (when given) is set
  // when the text ends before the opener could be told apart.
  std::size_t MatchOpener(std::string_view text, std::size_t pos, std::string_view opener,
                          bool* ran_out = nullptr) const;
  void Emit(const CodeConstruct& construct, std::int64_t value, std::size_t pos, TextSink& sink);

  const Language& language_;
  ReadMode mode_;
  Stage stage_;
  std::size_t base_ = 0;
  const CodeConstruct* list_ = nullptr;
  const StringOpener* string_ = nullptr;
  StringCodes string_codes_;  // of the literal being read
  std::string variable_;      // of "s = ...", which later statements may start with
  bool first_term_ = true;
  bool after_join_ = false;
  std::size_t term_end_ = 0;    // end of the last whole term, for a scan
  TextSink::Mark term_mark_{};  // the output there
  std::size_t term_codes_ = 0;  // the codes there
  std::size_t term_escape_codes_ = 0;
  std::size_t term_escape_words_ = 0;
  bool partial_ = false;
  std::size_t codes_ = 0;
  std::size_t literals_ = 0;
  bool computed_ = false;
  bool ended_ = false;
  bool literal_ = false;
  std::size_t escape_codes_ = 0;
  std::size_t escape_words_ = 0;
  // One byte for each parenthesis open around terms: the kind of the
  // expression outside it, and whether commas join (SQL's CONCAT).
  std::string groups_;
  Kind kind_ = Kind::kNone;
  Kind term_kind_ = Kind::kNone;   // of the term just read, not yet joined
  std::size_t joiner_offset_ = 0;  // in the whole input, of the last joiner
  bool numeric_ = false;
  bool alone_ = false;       // the term read is a whole expression only (binary -join)
  bool bytes_term_ = false;  // the last term gave bytes (Python's bytes([...]))
  HtmlTextState html_;
  HexPairReader hex_;
};

// Whether the word text[i, end) in a code's body is one of the language's
// operators (Xor, Mod, -bxor) or a VB prefix (&H41), which a constant may hold.
bool IsOperatorWord(const Language& language, std::string_view text, std::size_t i,
                    std::size_t end);

// Reads all of `text` as one expression of `id` (any notation but chr$) and
// appends what it stands for to `out`; returns how many codes it read.
// Throws InputFailure.
std::size_t ReadWhole(NotationId id, std::string_view text, std::string& out);

}  // namespace glyphmill::notations
