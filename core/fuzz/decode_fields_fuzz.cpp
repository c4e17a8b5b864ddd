// The field walker against the decoder, with the input cut once at a place
// that the fuzzer picks. Properties: the fields' codes are DecodeCodes of the
// text; every position lies in the text and names the byte that `text` holds
// there, with its line and column; the cut changes no reading. A walk that
// takes limited fields in bulk gives the same codes, counts as many limited
// fields, and tells every byte to OnInput in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_fields.h"
#include "glyphmill/fpu_mode.h"
#include "glyphmill/testing/walked_fields.h"

namespace {

using glyphmill::testing::Walked;
using glyphmill::testing::WalkedField;
using glyphmill::testing::WalkPieces;

// The line and column of `offset`, counted afresh.
bool PositionIsRight(std::string_view text, const glyphmill::TextPosition& at) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < at.offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return at.line == line && at.column == at.offset - line_start + 1;
}

bool SameReading(const WalkedField& a, const WalkedField& b) {
  const auto same = [](const glyphmill::TextPosition& x, const glyphmill::TextPosition& y) {
    return x.offset == y.offset && x.line == y.line && x.column == y.column;
  };
  return a.text == b.text && same(a.reading.begin, b.reading.begin) &&
         same(a.reading.text_begin, b.reading.text_begin) &&
         a.reading.number_size == b.reading.number_size &&
         a.reading.has_number == b.reading.has_number && a.reading.limited == b.reading.limited &&
         a.reading.has_ignored == b.reading.has_ignored &&
         (!a.reading.has_ignored || same(a.reading.ignored, b.reading.ignored)) &&
         a.reading.ignored_index == b.reading.ignored_index && a.reading.code == b.reading.code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glyphmill::SetConversionFpuMode();
  // The first byte places the cut; the rest is the text.
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] % (text.size() + 1);

  const Walked whole = WalkPieces({text});
  for (const WalkedField& r : whole.fields) {
    FUZZ_CHECK(r.text.size() <= glyphmill::FieldReading::kFieldTextLimit);
    FUZZ_CHECK(r.reading.begin.offset <= text.size() && PositionIsRight(text, r.reading.begin));
    if (!r.text.empty()) {
      FUZZ_CHECK(text[r.reading.text_begin.offset] == r.text[0]);
      FUZZ_CHECK(PositionIsRight(text, r.reading.text_begin));
    }
    FUZZ_CHECK(!r.reading.has_ignored ||
               std::min(r.reading.number_size, r.text.size()) <= r.reading.ignored_index);
    if (r.reading.has_ignored) {
      FUZZ_CHECK(r.reading.ignored.offset < text.size() &&
                 PositionIsRight(text, r.reading.ignored));
      FUZZ_CHECK(r.reading.ignored_index == r.text.size() ||
                 text[r.reading.ignored.offset] == r.text[r.reading.ignored_index]);
    }
  }
  FUZZ_CHECK(whole.codes == glyphmill::DecodeCodes(text));

  const Walked cut_once = WalkPieces({text.substr(0, cut), text.substr(cut)});
  FUZZ_CHECK(cut_once.codes == whole.codes);
  FUZZ_CHECK(cut_once.fields.size() == whole.fields.size());
  for (std::size_t i = 0; i < whole.fields.size(); ++i) {
    FUZZ_CHECK(SameReading(cut_once.fields[i], whole.fields[i]));
  }

  const glyphmill::testing::CountedInBulk bulk =
      glyphmill::testing::CountPiecesInBulk({text.substr(0, cut), text.substr(cut)});
  FUZZ_CHECK(bulk.codes == whole.codes);
  FUZZ_CHECK(bulk.limited == glyphmill::testing::LimitedFieldsOf(whole));
  FUZZ_CHECK(bulk.input == text);
  FUZZ_CHECK(bulk.short_fields_plain);
  return 0;
}
