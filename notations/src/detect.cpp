#include "glyphmill/notations/detect.h"

#include "expression_reader.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"
#include "text_sink.h"

namespace glyphmill::notations {

std::optional<NotationId> DetectNotation(std::string_view input) {
  std::string_view trimmed = input;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.empty()) return std::nullopt;
  if (EncodeText(DecodeCodes(trimmed)) == trimmed) return NotationId::kChrDollar;
  for (const NotationId id : AllNotations()) {
    if (id == NotationId::kChrDollar) continue;
    // A reader counts only when it read a code: any text is HTML without one.
    std::string out;
    try {
      if (ReadWhole(id, trimmed, out) > 0) return id;
    } catch (const InputFailure&) {
      // not this notation
    }
  }
  return std::nullopt;
}

}  // namespace glyphmill::notations
