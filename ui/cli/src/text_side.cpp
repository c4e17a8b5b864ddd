#include "text_side.h"

namespace glyphmill::cli {

std::optional<TextSide> TextSide::Open(const std::optional<std::string>& code_page,
                                       Direction direction, std::string& error) {
  if (!code_page) return TextSide(std::nullopt, direction);
  const std::optional<CodePage> page = CodePage::Open(*code_page, error);
  if (!page) return std::nullopt;
  return TextSide(page->Stream(direction == Direction::kEncode ? CodePageDirection::kToCodePage
                                                               : CodePageDirection::kFromCodePage),
                  direction);
}

void TextSide::StartInput(const std::string& label) {
  if (direction_ == Direction::kEncode) inputs_.push_back({label, fed_});
}

std::string TextSide::Where(std::uint64_t offset) const {
  if (direction_ == Direction::kDecode) {
    // Decoding makes one byte of each code of the notation.
    return "code " + std::to_string(offset + 1) + " of the notation";
  }
  for (auto input = inputs_.rbegin(); input != inputs_.rend(); ++input) {
    if (input->offset <= offset)
      return input->label + ": offset " + std::to_string(offset - input->offset);
  }
  return "offset " + std::to_string(offset);
}

bool TextSide::Feed(std::string_view in, std::string& out, std::string& error) {
  if (!stream_) {
    out.append(in);
    return true;
  }
  fed_ += in.size();
  CodePageFailure failure;
  if (stream_->Feed(in, out, failure)) return true;
  error = Where(failure.offset) + ": " + failure.message;
  return false;
}

bool TextSide::Finish(std::string& out, std::string& error) {
  if (!stream_) return true;
  CodePageFailure failure;
  if (stream_->Finish(out, failure)) return true;
  error = Where(failure.offset) + ": " + failure.message;
  return false;
}

}  // namespace glyphmill::cli
