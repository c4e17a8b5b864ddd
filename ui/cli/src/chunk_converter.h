#pragma once
// One streaming conversion, encode or decode, with the text side (the encode
// input, the decode output) passed through its code page. It only turns
// chunks into bytes: reading and writing are the caller's, so this holds no
// platform call.

#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_report.h"
#include "glyphmill/encode_text.h"
#include "text_side.h"

namespace glyphmill::cli {

class ChunkConverter {
 public:
  // A decode with a `report` is the report's own, which gives the same bytes
  // and notes what it passed over as it reads.
  ChunkConverter(Direction direction, TextSide& text, DecodeReport* report = nullptr)
      : direction_(direction), text_(text), report_(report) {}

  // Appends the conversion of `chunk` to `out`; what a chunk cuts short waits
  // for the next. False, with `error` set, when the text side refuses.
  bool Feed(std::string_view chunk, std::string& out, std::string& error);
  // Appends what the last chunk left waiting.
  bool Finish(std::string& out, std::string& error);

  // True when the conversion is an encoding of the bytes as they are, which
  // can be written straight into memory the caller holds with the two calls
  // below, so that nothing fills it first.
  bool EncodesDirectly() const { return direction_ == Direction::kEncode && !text_.Converts(); }
  // Only when EncodesDirectly(): TextEncoder's Feed and Finish into a buffer
  // with room for TextEncoder::MaxOutput(chunk.size()) bytes.
  char* EncodeDirectly(std::string_view chunk, char* out) { return encoder_.Feed(chunk, out); }
  char* FinishDirectly(char* out) { return encoder_.Finish(out); }

 private:
  bool FeedThroughCodePage(std::string_view chunk, std::string& out, std::string& error);
  bool FinishThroughCodePage(std::string& out, std::string& error);
  void Decode(std::string_view chunk, std::string& out) {
    if (report_ != nullptr) {
      report_->Feed(chunk, out);
    } else {
      decoder_.Feed(chunk, out);
    }
  }
  void FinishDecode(std::string& out) {
    if (report_ != nullptr) {
      report_->Finish(out);
    } else {
      decoder_.Finish(out);
    }
  }

  Direction direction_;
  TextSide& text_;
  DecodeReport* report_;
  std::string text_bytes_;  // the text side's bytes between code page and core
  TextEncoder encoder_;
  CodeDecoder decoder_;
};

}  // namespace glyphmill::cli
