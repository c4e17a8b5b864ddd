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
#include "glyphmill/conversion.h"
#include "input_places.h"

namespace glyphmill::cli {

// Which way a run converts: text to notation, or back.
using Direction = conversion::Direction;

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
  // refused too, as conversion::EncodeTextStream says for the core's chr$.
  bool Feed(std::string_view in, std::string& out, std::string& error);
  bool Finish(std::string& out, std::string& error);

 private:
  TextSide(std::optional<conversion::TextStream> stream, Direction direction)
      : stream_(std::move(stream)), direction_(direction) {}
  // The message of `failure`, after where it stands.
  std::string Describe(const conversion::TextFailure& failure) const;

  std::optional<conversion::TextStream> stream_;
  Direction direction_;
  InputPlaces places_;  // of the text, when encoding
};

}  // namespace glyphmill::cli
