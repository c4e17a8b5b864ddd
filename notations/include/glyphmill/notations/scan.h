#pragma once
// Code expressions found inside source files: Chr(104) & Chr(105) in a VBA
// module, String.fromCharCode(...) in a script, and what they say.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

struct FoundExpression {
  std::size_t offset = 0;    // of its first byte in the file
  std::size_t end = 0;       // one past its last byte
  std::size_t line = 1;      // 1-based, of the first byte
  std::size_t column = 1;    // 1-based byte column of the first byte
  std::size_t end_line = 1;  // of the byte after it
  std::size_t end_column = 1;
  NotationId notation = NotationId::kVb;
  std::string text;  // what it decodes to
  // The expression went on with something not constant (Chr(118) & Chr(k)):
  // `text` and the span are its constant part before that.
  bool partial = false;
};

// Scans a file that arrives in pieces split anywhere, holding at most one
// expression and a line's worth of text before it. An expression is a run of
// code calls and string literals joined by the language's concatenation that
// holds at least one code (a call's, or those of a literal made only of code
// escapes: "\x68\x69", not "caf\u00e9"), each code a constant (Chr(x) is no
// expression, and ends one before it: what came before is reported, marked
// partial). Its text is what Decode makes of it, by the same readers; a sum
// of chars, a number in PowerShell and C#, is no text and is not reported.
// The file name's extension tells the language (.bas .cls .frm .vba .vbs: vb;
// .js .mjs: js; .py: python; .ps1 .psm1: powershell; .sql: sql; .cs: csharp;
// .htm .html: html and js); with another, every language is tried and the
// longest expression wins. C arrays, decimal and hex lists are not looked
// for: plain numbers in braces are everywhere.
//   Chr(104) & "i" & _ (line break) Chr(33)    -> one expression: "hi!"
//   MyChr(104), Chr(x)                        -> nothing
//   Chr(104) & Chr(x)                         -> "h", partial
//   [char]104 + [char]105 in a .ps1           -> nothing: the number 209
class Scanner {
 public:
  using Report = std::function<void(const FoundExpression&)>;
  explicit Scanner(std::string_view file_name = {});
  ~Scanner();
  Scanner(Scanner&&) noexcept;
  Scanner& operator=(Scanner&&) noexcept;

  // Reports, in order, every expression that ends within what was fed.
  void Feed(std::string_view chunk, const Report& report);
  void Finish(const Report& report);

 private:
  void Run(bool final, const Report& report);
  bool TryAt(std::size_t candidate, bool final, const Report& report, bool* need_more);
  void Advance(std::size_t to);

  std::vector<NotationId> preferred_;  // from the file name; empty: all
  std::string buffer_;
  std::size_t buffer_offset_ = 0;  // file offset of buffer_[0]
  std::size_t scan_ = 0;           // next buffer position to look at
  std::size_t floor_ = 0;          // buffer position an expression may start from
  std::size_t counted_ = 0;        // buffer position up to which lines are counted
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;  // file offset of the current line's first byte
  std::size_t retry_size_ = 0;  // an unfinished expression is tried again at this size
};

// Every expression of a whole text.
std::vector<FoundExpression> ScanText(std::string_view text, std::string_view file_name = {});

// `bytes` on one line: control characters, DEL, C1 controls, line
// separators and bytes that are not UTF-8 escaped (\n \r \t \\ \" \xNN
// \u2028); printable UTF-8 stays. "a\r\n\xff\"" -> a\r\n\xff\"
std::string EscapeForLine(std::string_view bytes);

}  // namespace glyphmill::notations
