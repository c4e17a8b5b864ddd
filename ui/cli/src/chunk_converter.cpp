#include "chunk_converter.h"

namespace glyphmill::cli {

bool ChunkConverter::Feed(std::string_view chunk, std::string& out, std::string& error) {
  if (text_.Converts()) return FeedThroughCodePage(chunk, out, error);
  if (direction_ == Direction::kEncode) {
    encoder_.Feed(chunk, out);
  } else {
    Decode(chunk, out);
  }
  return true;
}

bool ChunkConverter::Finish(std::string& out, std::string& error) {
  if (text_.Converts()) return FinishThroughCodePage(out, error);
  if (direction_ == Direction::kEncode) {
    encoder_.Finish(out);
  } else {
    FinishDecode(out);
  }
  return true;
}

bool ChunkConverter::FeedThroughCodePage(std::string_view chunk, std::string& out,
                                         std::string& error) {
  text_bytes_.clear();
  if (direction_ == Direction::kEncode) {
    if (!text_.Feed(chunk, text_bytes_, error)) return false;
    encoder_.Feed(text_bytes_, out);
    return true;
  }
  Decode(chunk, text_bytes_);
  return text_.Feed(text_bytes_, out, error);
}

bool ChunkConverter::FinishThroughCodePage(std::string& out, std::string& error) {
  text_bytes_.clear();
  if (direction_ == Direction::kEncode) {
    if (!text_.Finish(text_bytes_, error)) return false;
    encoder_.Feed(text_bytes_, out);
    encoder_.Finish(out);
    return true;
  }
  FinishDecode(text_bytes_);
  return text_.Feed(text_bytes_, out, error) && text_.Finish(out, error);
}

}  // namespace glyphmill::cli
