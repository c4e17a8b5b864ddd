#pragma once
// The notations of other languages that the writers and readers know, their
// command-line names and the units their codes count in.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glyphmill::notations {

enum class NotationId : std::uint8_t {
  kChrDollar,   // "chr$": CHR$(97, 98), exactly EncodeText / DecodeCodes
  kBasic,       // "basic": CHR$(97) + CHR$(98)
  kVb,          // "vb": Chr(97) & Chr(98), ChrW(n) for UTF-16 units
  kJs,          // "js": String.fromCharCode(97, 98)
  kPython,      // "python": bytes([97, 98]) / chr(97) + chr(98)
  kC,           // "c": {97, 98} / "ab"
  kCsharp,      // "csharp": new byte[] { 97, 98 } / "" + (char)97 + (char)98
  kPowershell,  // "powershell": "" + [char]97 + [char]98
  kSql,         // "sql": CHAR(97) + CHAR(98)
  kSqlPipes,    // "sql-pipes": CHR(97) || CHR(98)
  kHtml,        // "html": &#97;&#98;
  kDecimal,     // "decimal": 97, 98
  kHex,         // "hex": 61 62
};

// What one code stands for.
enum class Unit : std::uint8_t {
  kBytes,       // one byte of the text as it is (a code page's byte)
  kUtf16,       // one UTF-16 code unit; the text side is UTF-8
  kCodePoints,  // one Unicode code point; the text side is UTF-8
};

// Every notation, in the order of NotationId.
std::span<const NotationId> AllNotations() noexcept;

// The command-line name: "chr$", "basic", "vb", "js", "python", "c", "csharp",
// "powershell", "sql", "sql-pipes", "html", "decimal", "hex".
std::string_view NotationName(NotationId id) noexcept;

// Every name in that order, joined for a message: "chr$, basic, vb, ..., hex".
std::string NotationNameList();

// The notation of a command-line name, in any case: "VB" -> kVb; "cobol" -> none.
std::optional<NotationId> FindNotation(std::string_view name) noexcept;

// The units a notation can write; the first is its default.
//   kVb -> {kBytes, kUtf16}   kJs -> {kUtf16}   kPython -> {kBytes, kCodePoints}
std::span<const Unit> NotationUnits(NotationId id) noexcept;

// "bytes", "utf16", "codepoints".
std::string_view UnitName(Unit unit) noexcept;
std::optional<Unit> FindUnit(std::string_view name) noexcept;

}  // namespace glyphmill::notations
