#pragma once
// Text in one code page: Unicode text (UTF-8) turned into the bytes of a code
// page and back, through the C library's iconv. Nothing is ever replaced or
// dropped: a character that the code page cannot hold, or bytes that are not
// valid in it, stop the conversion with the offset where it happened.
//
// Windows-1252 (also named CP1252 or MS-ANSI) maps its five unassigned bytes
// 0x81 0x8D 0x8F 0x90 0x9D to U+0081 U+008D U+008F U+0090 U+009D, as Windows
// does, so every byte of that code page round-trips.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "glyphmill/below_nine.h"  // what its users refuse before encoding

namespace glyphmill {

// What a front end uses when no code page is named.
inline constexpr std::string_view kDefaultCodePage = "Windows-1252";

// Where and why a conversion stopped.
struct CodePageFailure {
  std::uint64_t offset = 0;  // of the first input byte not converted, over all input fed
  std::string message;       // e.g. "character U+20AC cannot be written in ISO-8859-1"
};

enum class CodePageDirection {
  kToCodePage,    // UTF-8 text in, code page bytes out
  kFromCodePage,  // code page bytes in, UTF-8 text out
};

// Converts a stream in one direction. A character may be split anywhere
// between two Feeds; its first bytes wait for the rest.
class CodePageStream {
 public:
  CodePageStream(CodePageStream&&) noexcept;
  CodePageStream& operator=(CodePageStream&&) noexcept;
  ~CodePageStream();

  // Appends the conversion of every complete character of `chunk` to `out`.
  // Returns false with `failure` set at the first one that cannot be converted;
  // `out` then ends with everything before it.
  bool Feed(std::string_view chunk, std::string& out, CodePageFailure& failure);
  // Ends the stream: fails when the input ended inside a character.
  bool Finish(std::string& out, CodePageFailure& failure);

 private:
  friend class CodePage;
  struct State;
  explicit CodePageStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class CodePage {
 public:
  // A code page by any name iconv knows ("Windows-1252", "CP1251",
  // "ISO-8859-15", "UTF-8", ...). Returns nothing, with `error` set, for a
  // name iconv does not know, one with a "//" suffix (those would replace or
  // drop characters), an empty one or one without a letter or digit (" ":
  // iconv would take the locale's charset), and with iconv's reason when it
  // could not look. Messages show at most 64 bytes of the name, then "...".
  static std::optional<CodePage> Open(std::string_view name, std::string& error);

  // The name as it was given.
  const std::string& Name() const { return name_; }

  // Whether bytes 1..127 mean the ASCII characters (true for every Windows
  // and ISO-8859 page and UTF-8, false for UTF-16 or EBCDIC), as text that
  // also holds code notation needs.
  bool KeepsAscii() const;

  // A fresh stream in `direction`. Throws std::system_error with iconv's
  // reason when it cannot open one although Open could (no memory, no file
  // descriptor left for its tables).
  CodePageStream Stream(CodePageDirection direction) const;

  // A whole text to bytes: "é" -> "\xE9" in Windows-1252. These two report a
  // stream that cannot be opened through `failure`, at offset 0.
  bool FromText(std::string_view utf8, std::string& bytes, CodePageFailure& failure) const;
  // Whole bytes to text, accepted only when the text converts back to the
  // same bytes (a code page that composes characters, such as CP1258, may
  // turn "a" + 0xCC into "à", which comes back as the one byte 0xE0).
  bool ToText(std::string_view bytes, std::string& utf8, CodePageFailure& failure) const;

 private:
  explicit CodePage(std::string name) : name_(std::move(name)) {}
  std::optional<CodePageStream> StreamOrFailure(CodePageDirection direction,
                                                CodePageFailure& failure) const;
  std::string name_;
};

}  // namespace glyphmill
