#pragma once
// The text side of glyphmill-cli through a code page (--codepage NAME): the
// encode input is UTF-8 text, turned into the code page's bytes before it is
// encoded; decoded bytes are turned from the code page into UTF-8 text. The
// notation side is ASCII and never converted. Without a code page, bytes pass
// as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/code_page.h"
#include "input_places.h"

namespace glyphmill::cli {

// Which way a run converts: text to notation, or back.
enum class Direction { kEncode, kDecode };

class TextSide {
 public:
  // Returns nothing, with `error` set, for a name iconv does not know.
  static std::optional<TextSide> Open(const std::optional<std::string>& code_page,
                                      Direction direction, std::string& error);

  bool Converts() const { return stream_.has_value(); }

  // Names the input whose bytes the following Feeds carry, for messages.
  void StartInput(const std::string& label);

  // Appends the conversion of `in` to `out`; a character may be split between
  // two Feeds. Returns false with `error` naming where a character or byte
  // could not be converted. When encoding, code page bytes below 9 are
  // refused too, since decoding turns them into 9: the characters U+0000 to
  // U+0008, and whatever UTF-16 or UTF-32 writes (0 bytes for ASCII text).
  bool Feed(std::string_view in, std::string& out, std::string& error);
  bool Finish(std::string& out, std::string& error);

 private:
  TextSide(std::optional<CodePageStream> stream, std::string name, Direction direction)
      : stream_(std::move(stream)), name_(std::move(name)), direction_(direction) {}
  std::string Where(std::uint64_t offset) const;
  // Whether the code page bytes that `out` gained from `start` on can come
  // back through a notation; false with `error` set if not.
  bool AllComeBack(const std::string& out, std::size_t start, std::string& error);

  std::optional<CodePageStream> stream_;
  std::string name_;  // of the code page
  Direction direction_;
  InputPlaces places_;  // of the text, when encoding
  std::uint64_t fed_ = 0;
  std::uint64_t written_ = 0;  // code page bytes out so far, when encoding
};

}  // namespace glyphmill::cli
