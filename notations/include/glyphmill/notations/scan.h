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
  std::size_t column = 1;    // 1-based, in characters (a UTF-8 mark takes none)
  std::size_t end_line = 1;  // of the byte after it
  std::size_t end_column = 1;
  NotationId notation = NotationId::kVb;
  std::string text;       // what it decodes to
  std::size_t codes = 0;  // how many codes it holds
  bool computed = false;  // a code is arithmetic: Chr(100 + 4), [char](0x44 -bxor 1)
  bool literal = false;   // a string literal or a named constant joins the codes
  bool cut = false;       // the scan stopped at kMaxExpression inside it (see below)
  // The expression went on with something not constant (Chr(118) & Chr(k)):
  // `text` and the span are its constant part before that.
  bool partial = false;
};

// Whether an analyst wants to see `found`: text built from codes rather than
// one character written as a code. Two codes or more, a code made by
// arithmetic, or codes joined with literals; in HTML two entities and two
// letters among the text (pages write < > & and blanks as entities); and any
// expression that was cut.
//   Chr(104) & Chr(105), "ab" & Chr(13), Chr(&H64 Xor 12), &#72;&#105;  -> notable
//   &#39;, &#38;&#38;, &#160;&#160;, bytes([255]), Chr(34)            -> not
bool Notable(const FoundExpression& found);

// How much of one expression a scan holds. An expression still open there
// is read as if the file ended: it is reported as far as it was read (its
// whole terms, or what a literal or a list that never closes held so far),
// with `cut` set, and the scan goes on after it. Its span read on its own may
// then fail (a list not closed).
//   x = Chr(97) & "bbb... (1 GiB, no quote)  (a.bas) -> "abbb..." (1 MiB), cut
inline constexpr std::size_t kMaxExpression = std::size_t{1} << 20;

// Scans a file that arrives in pieces split anywhere, holding at most one
// expression (kMaxExpression) and a few bytes before it; pieces find what
// the whole finds, and the time is linear in the input.
//
// An expression is a run of code calls and string literals joined by the
// language's concatenation that holds at least one code (a call's, or those
// of a literal made only of code escapes: "\x68\x69", not "caf\u00e9"), each
// code a constant (Chr(x) is no expression, and ends one before it: what
// came before is reported, marked partial). Its text is what Decode makes of
// it, by the same readers; a sum of chars, a number in PowerShell and C#, is
// no text and is not reported. The file name's extension tells the
// language (.bas .cls .frm .vba .vbs: vb; .js .mjs: js; .py: python; .ps1
// .psm1: powershell; .sql: sql; .cs: csharp; .htm .html: html, with
// <script> elements read as js). With another
// extension the language whose words and comment markers fill the first
// 16 KiB (or a #! line) gives the lexical rules, and every language's
// expressions are tried, the longest winning, that language first on a tie.
// The scan follows the language's strings and comments: code in them is not
// looked at, and a literal before a code begins the expression. C arrays,
// decimal and hex lists are not looked for: plain numbers in braces are
// everywhere.
//   Chr(104) & "i" & _ (line break) Chr(33)  (a.bas) -> "hi!" at 1:1
//   x = "ab" & Chr(13)                       (a.bas) -> "ab\r" at 1:5
//   Debug.Print "Use Chr(65) & Chr(66)"      (a.bas) -> nothing: in a string
//   // String.fromCharCode(104, 105)        (a.js)  -> nothing: in a comment
//   <p>&#72;&#105;</p>                      (a.html) -> "Hi"
//   MyChr(104), Chr(x)                               -> nothing
//   x = Chr(104) & Chr(x)                    (a.bas) -> "h", partial
//   $x = [char]104 + [char]105               (a.ps1) -> nothing: the number 209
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
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every expression of a whole text.
std::vector<FoundExpression> ScanText(std::string_view text, std::string_view file_name = {});

// `bytes` on one line: control characters, DEL, C1 controls, line
// separators and bytes that are not UTF-8 escaped (\n \r \t \\ \" \xNN
// \u2028); printable UTF-8 stays. "a\r\n\xff\"" -> a\r\n\xff\"
std::string EscapeForLine(std::string_view bytes);

}  // namespace glyphmill::notations
