#pragma once
// One streaming conversion, encode or decode, with the text side (the encode
// input, the decode output) passed through its code page. It only turns
// chunks into bytes: reading and writing are the caller's, so this holds no
// platform call.

#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"
#include "text_side.h"

namespace glyphmill::cli {

class ChunkConverter {
 public:
  ChunkConverter(Direction direction, TextSide& text) : direction_(direction), text_(text) {}

  // Appends the conversion of `chunk` to `out`; what a chunk cuts short waits
  // for the next. False, with `error` set, when the text side refuses.
  bool Feed(std::string_view chunk, std::string& out, std::string& error);
  // Appends what the last chunk left waiting.
  bool Finish(std::string& out, std::string& error);

 private:
  bool FeedThroughCodePage(std::string_view chunk, std::string& out, std::string& error);
  bool FinishThroughCodePage(std::string& out, std::string& error);

  Direction direction_;
  TextSide& text_;
  std::string text_bytes_;  // the text side's bytes between code page and core
  TextEncoder encoder_;
  CodeDecoder decoder_;
};

}  // namespace glyphmill::cli
