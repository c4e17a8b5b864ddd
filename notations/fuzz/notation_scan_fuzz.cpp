// The scanner on any input: what it finds lies in order inside the input, its
// line and column agree with its offset, its span read on its own gives the
// same text, and scanning in two pieces, or in small pieces (which end inside
// strings, comments, escapes and <script> tags of the lexer), finds the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/scan.h"
#include "glyphmill/text_place.h"

namespace {

constexpr std::string_view kNames[] = {"a.bas", "a.js", "a.py",   "a.ps1",
                                       "a.sql", "a.cs", "a.html", "a.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glyphmill::notations;
  const auto input = fuzzing::Split(data, size);
  const std::string_view name = kNames[input.choice % std::size(kNames)];
  const std::vector<FoundExpression> found = ScanText(input.body, name);
  std::size_t previous_end = 0;
  for (const FoundExpression& f : found) {
    FUZZ_CHECK(f.offset >= previous_end && f.offset < f.end && f.end <= input.body.size());
    previous_end = f.end;
    // Lines and character columns of the whole text, whatever the scanner
    // kept of it.
    const glyphmill::TextPlace at = glyphmill::PlaceOf(input.body, f.offset);
    const glyphmill::TextPlace after = glyphmill::PlaceOf(input.body, f.end);
    FUZZ_CHECK(f.line == at.line && f.column == at.column);
    FUZZ_CHECK(f.end_line == after.line && f.end_column == after.column);
    std::string alone;
    bool refused = false;
    try {
      alone = Decode(input.body.substr(f.offset, f.end - f.offset), f.notation);
    } catch (const DecodeError&) {
      refused = true;
    }
    FUZZ_CHECK(!refused);
    FUZZ_CHECK(alone == f.text);
  }
  const auto same = [&found](const std::vector<FoundExpression>& pieces) {
    FUZZ_CHECK(pieces.size() == found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      FUZZ_CHECK(pieces[i].offset == found[i].offset && pieces[i].end == found[i].end &&
                 pieces[i].text == found[i].text && pieces[i].notation == found[i].notation &&
                 pieces[i].codes == found[i].codes && pieces[i].computed == found[i].computed &&
                 pieces[i].literal == found[i].literal && pieces[i].cut == found[i].cut &&
                 pieces[i].line == found[i].line && pieces[i].column == found[i].column);
    }
  };
  {
    Scanner scanner(name);
    std::vector<FoundExpression> pieces;
    const auto report = [&pieces](const FoundExpression& f) { pieces.push_back(f); };
    scanner.Feed(input.body.substr(0, input.cut), report);
    scanner.Feed(input.body.substr(input.cut), report);
    scanner.Finish(report);
    same(pieces);
  }
  {
    Scanner scanner(name);
    std::vector<FoundExpression> pieces;
    const auto report = [&pieces](const FoundExpression& f) { pieces.push_back(f); };
    const std::size_t piece = 1 + input.cut % 13;
    for (std::size_t at = 0; at < input.body.size(); at += piece) {
      scanner.Feed(input.body.substr(at, piece), report);
    }
    scanner.Finish(report);
    same(pieces);
  }
  return 0;
}
