#include "glyphmill/notations/source_text.h"

#include <cstdio>

#include "utf8.h"

namespace glyphmill::notations {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string UnitText(std::uint32_t unit) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(unit));
  return text;
}

}  // namespace

TextPlace SourceText::Here(const std::string& out) const {
  return counted_.PlaceIn(std::string_view(out).substr(out_start_), out.size() - out_start_);
}

void SourceText::Refuse(std::uint64_t offset, TextPlace place, const std::string& why) const {
  throw NotationError(static_cast<std::size_t>(offset), place, why);
}

bool SourceText::Decide(char byte, std::string& out) {
  head_ += byte;
  for (const auto& [mark, encoding] : {std::pair{kUtf8Mark, SourceEncoding::kUtf8},
                                       std::pair{kUtf16LeMark, SourceEncoding::kUtf16Le},
                                       std::pair{kUtf16BeMark, SourceEncoding::kUtf16Be}}) {
    if (head_ == mark) {
      encoding_ = encoding;
      head_.clear();
      return true;
    }
    if (mark.starts_with(head_)) return false;
  }
  // No mark: the bytes held back are the text's first.
  out += head_;
  head_.clear();
  return true;
}

void SourceText::TakeUnit(std::uint32_t unit, std::uint64_t offset, std::string& out) {
  if (high_ != 0) {
    if (!IsLowSurrogate(unit)) {
      Refuse(high_at_, high_place_,
             "a UTF-16 high surrogate (" + UnitText(high_) + ") without its low half");
    }
    AppendUtf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), out);
    high_ = 0;
  } else if (IsHighSurrogate(unit)) {
    high_ = unit;
    high_at_ = offset;
    high_place_ = Here(out);
  } else if (IsLowSurrogate(unit)) {
    Refuse(offset, Here(out),
           "a UTF-16 low surrogate (" + UnitText(unit) + ") without a high one before it");
  } else {
    AppendUtf8(unit, out);
  }
}

void SourceText::Feed(std::string_view chunk, std::string& out) {
  while (!decided_ && !chunk.empty()) {
    decided_ = Decide(chunk.front(), out);
    chunk.remove_prefix(1);
    ++fed_;
  }
  if (!IsUtf16()) {
    out.append(chunk);
    fed_ += chunk.size();
    return;
  }
  out_start_ = out.size();
  // Each unit is at most three bytes of UTF-8, a pair's two units four.
  out.reserve(out.size() + chunk.size() / 2 * 3 + 3);
  const bool little = encoding_ == SourceEncoding::kUtf16Le;
  const auto unit_of = [little](unsigned first, unsigned second) {
    return little ? (second << 8 | first) : (first << 8 | second);
  };
  std::size_t i = 0;
  if (odd_ >= 0 && !chunk.empty()) {
    const std::uint32_t unit =
        unit_of(static_cast<unsigned>(odd_), static_cast<unsigned char>(chunk[0]));
    odd_ = -1;
    TakeUnit(unit, fed_ - 1, out);
    i = 1;
  }
  for (; i + 1 < chunk.size(); i += 2) {
    const std::uint32_t unit =
        unit_of(static_cast<unsigned char>(chunk[i]), static_cast<unsigned char>(chunk[i + 1]));
    // Most source text is ASCII: straight to `out`.
    if (unit < 0x80 && high_ == 0) {
      out += static_cast<char>(unit);
    } else {
      TakeUnit(unit, fed_ + i, out);
    }
  }
  if (i < chunk.size()) odd_ = static_cast<unsigned char>(chunk[i]);
  fed_ += chunk.size();
  counted_.Advance(std::string_view(out).substr(out_start_));
  out_start_ = out.size();
}

std::string_view SourceText::Text(std::string_view chunk, std::string& spare) {
  spare.clear();
  if (!decided_ && head_.empty()) {
    // A chunk that holds the whole mark, or enough to see that there is
    // none, is decided in place as Decide would, byte by byte.
    const auto decide = [&](SourceEncoding encoding, std::size_t mark) {
      encoding_ = encoding;
      decided_ = true;
      fed_ += mark;
      chunk.remove_prefix(mark);
    };
    if (chunk.starts_with(kUtf8Mark)) {
      decide(SourceEncoding::kUtf8, kUtf8Mark.size());
    } else if (chunk.starts_with(kUtf16LeMark)) {
      decide(SourceEncoding::kUtf16Le, kUtf16LeMark.size());
    } else if (chunk.starts_with(kUtf16BeMark)) {
      decide(SourceEncoding::kUtf16Be, kUtf16BeMark.size());
    } else if (!kUtf8Mark.starts_with(chunk) && !kUtf16LeMark.starts_with(chunk) &&
               !kUtf16BeMark.starts_with(chunk)) {
      decide(SourceEncoding::kBytes, 0);
    }
  }
  if (decided_ && !IsUtf16()) {
    fed_ += chunk.size();
    return chunk;
  }
  Feed(chunk, spare);
  return spare;
}

void SourceText::Finish(std::string& out) {
  if (!decided_) {
    // Shorter than the mark it began like: bytes as they are.
    out += head_;
    head_.clear();
    decided_ = true;
  }
  out_start_ = out.size();
  if (odd_ >= 0) {
    Refuse(fed_ - 1, Here(out), "the file ends inside a UTF-16 unit (its last byte is odd)");
  }
  if (high_ != 0) {
    Refuse(high_at_, high_place_,
           "the file ends after a UTF-16 high surrogate (" + UnitText(high_) +
               "), without its low half");
  }
}

std::string ReadSourceText(std::string_view bytes) {
  SourceText text;
  std::string out;
  text.Feed(bytes, out);
  text.Finish(out);
  return out;
}

}  // namespace glyphmill::notations
