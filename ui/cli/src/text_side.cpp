#include "text_side.h"

namespace glyphmill::cli {

std::optional<TextSide> TextSide::Open(const std::optional<std::string>& code_page,
                                       Direction direction, std::string& error) {
  if (!code_page) return TextSide(std::nullopt, {}, direction);
  const std::optional<CodePage> page = CodePage::Open(*code_page, error);
  if (!page) return std::nullopt;
  return TextSide(page->Stream(direction == Direction::kEncode ? CodePageDirection::kToCodePage
                                                               : CodePageDirection::kFromCodePage),
                  *code_page, direction);
}

void TextSide::StartInput(const std::string& label) {
  if (direction_ == Direction::kEncode) places_.Start(label);
}

std::string TextSide::Where(std::uint64_t offset) const {
  if (direction_ == Direction::kDecode) {
    // Decoding makes one byte of each code of the notation.
    return "code " + std::to_string(offset + 1) + " of the notation";
  }
  return places_.Describe(offset);
}

bool TextSide::Feed(std::string_view in, std::string& out, std::string& error) {
  if (!stream_) {
    out.append(in);
    return true;
  }
  const std::uint64_t first = fed_;
  fed_ += in.size();
  if (direction_ == Direction::kEncode) {
    places_.Feed(in);
    // A UTF-8 byte below 0x80 is a whole character; one below 9 is U+0000 to
    // U+0008, which every code page that keeps ASCII writes as that byte.
    if (const std::size_t at = FindByteBelowNine(in); at != std::string_view::npos) {
      error = Where(first + at) + ": " + DescribeCharacterBelowNine(in[at]);
      return false;
    }
  }
  const std::size_t start = out.size();
  CodePageFailure failure;
  if (!stream_->Feed(in, out, failure)) {
    error = Where(failure.offset) + ": " + failure.message;
    return false;
  }
  return AllComeBack(out, start, error);
}

bool TextSide::Finish(std::string& out, std::string& error) {
  if (!stream_) return true;
  const std::size_t start = out.size();
  CodePageFailure failure;
  if (!stream_->Finish(out, failure)) {
    error = Where(failure.offset) + ": " + failure.message;
    return false;
  }
  return AllComeBack(out, start, error);
}

bool TextSide::AllComeBack(const std::string& out, std::size_t start, std::string& error) {
  if (direction_ != Direction::kEncode) return true;
  const std::string_view gained = std::string_view(out).substr(start);
  const std::size_t low = FindByteBelowNine(gained);
  if (low == std::string_view::npos) {
    written_ += gained.size();
    return true;
  }
  const std::uint64_t at = written_ + low;
  error = DescribeByteBelowNine(name_, gained[low], at);
  return false;
}

}  // namespace glyphmill::cli
