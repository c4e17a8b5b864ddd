#include "text_side.h"

namespace glyphmill::cli {

std::optional<TextSide> TextSide::Open(const std::optional<std::string>& code_page,
                                       Direction direction, std::string& error) {
  if (!code_page) return TextSide(std::nullopt, direction);
  const std::optional<CodePage> page = CodePage::Open(*code_page, error);
  if (!page) return std::nullopt;
  // The core's own chr$, this side's only notation.
  return TextSide(direction == Direction::kEncode
                      ? conversion::EncodeTextStream(*page, conversion::EncodePlan())
                      : conversion::DecodeTextStream(*page, notations::NotationId::kChrDollar),
                  direction);
}

void TextSide::StartInput(const std::string& label) {
  if (direction_ == Direction::kEncode) places_.Start(label);
}

std::string TextSide::Describe(const conversion::TextFailure& failure) const {
  // A byte the code page wrote says where it stands among the code page's.
  if (failure.written) return failure.message;
  if (direction_ == Direction::kDecode) {
    // Decoding makes one byte of each code of the notation.
    return "code " + std::to_string(failure.offset + 1) + " of the notation: " + failure.message;
  }
  return places_.Describe(failure.offset) + ": " + failure.message;
}

bool TextSide::Feed(std::string_view in, std::string& out, std::string& error) {
  if (!stream_) {
    out.append(in);
    return true;
  }
  if (direction_ == Direction::kEncode) places_.Feed(in);
  conversion::TextFailure failure;
  if (stream_->Feed(in, out, failure)) return true;
  error = Describe(failure);
  return false;
}

bool TextSide::Finish(std::string& out, std::string& error) {
  if (!stream_) return true;
  conversion::TextFailure failure;
  if (stream_->Finish(out, failure)) return true;
  error = Describe(failure);
  return false;
}

}  // namespace glyphmill::cli
