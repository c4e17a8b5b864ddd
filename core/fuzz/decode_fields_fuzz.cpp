// The field walker against the decoder, with the input cut once at a place
// that the fuzzer picks. Properties: the fields' codes are DecodeCodes of the
// text; every position lies in the text and names the byte that `text` holds
// there, with its line and column; the cut changes no reading.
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

namespace {

struct Reading {
  glyphmill::FieldReading fields;
  std::string text;
};

class Collect final : public glyphmill::FieldSink {
 public:
  void OnField(const glyphmill::FieldReading& field) override {
    readings.push_back({field, std::string(field.text)});
    readings.back().fields.text = {};
  }
  std::vector<Reading> readings;
};

std::vector<Reading> Walk(std::string_view first, std::string_view second) {
  Collect collect;
  glyphmill::FieldWalker walker(collect);
  walker.Feed(first);
  walker.Feed(second);
  walker.Finish();
  return collect.readings;
}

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

bool SameReading(const Reading& a, const Reading& b) {
  const auto same = [](const glyphmill::TextPosition& x, const glyphmill::TextPosition& y) {
    return x.offset == y.offset && x.line == y.line && x.column == y.column;
  };
  return a.text == b.text && same(a.fields.begin, b.fields.begin) &&
         same(a.fields.text_begin, b.fields.text_begin) &&
         a.fields.number_size == b.fields.number_size &&
         a.fields.has_number == b.fields.has_number && a.fields.limited == b.fields.limited &&
         a.fields.has_ignored == b.fields.has_ignored &&
         (!a.fields.has_ignored || same(a.fields.ignored, b.fields.ignored)) &&
         a.fields.ignored_index == b.fields.ignored_index && a.fields.code == b.fields.code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  glyphmill::SetConversionFpuMode();
  // The first byte places the cut; the rest is the text.
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] % (text.size() + 1);

  const std::vector<Reading> whole = Walk(text, {});
  std::string codes;
  for (const Reading& r : whole) {
    codes.push_back(static_cast<char>(r.fields.code));
    FUZZ_CHECK(r.text.size() <= glyphmill::FieldReading::kFieldTextLimit);
    FUZZ_CHECK(r.fields.begin.offset <= text.size() && PositionIsRight(text, r.fields.begin));
    if (!r.text.empty()) {
      FUZZ_CHECK(text[r.fields.text_begin.offset] == r.text[0]);
      FUZZ_CHECK(PositionIsRight(text, r.fields.text_begin));
    }
    FUZZ_CHECK(!r.fields.has_ignored ||
               std::min(r.fields.number_size, r.text.size()) <= r.fields.ignored_index);
    if (r.fields.has_ignored) {
      FUZZ_CHECK(r.fields.ignored.offset < text.size() && PositionIsRight(text, r.fields.ignored));
      FUZZ_CHECK(r.fields.ignored_index == r.text.size() ||
                 text[r.fields.ignored.offset] == r.text[r.fields.ignored_index]);
    }
  }
  FUZZ_CHECK(codes == glyphmill::DecodeCodes(text));

  const std::vector<Reading> cut_once = Walk(text.substr(0, cut), text.substr(cut));
  FUZZ_CHECK(cut_once.size() == whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(SameReading(cut_once[i], whole[i]));
  return 0;
}
