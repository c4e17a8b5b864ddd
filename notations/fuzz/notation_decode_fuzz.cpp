// A reader on any input: it reads or refuses, never crashes or reads past
// its input, and reading in two pieces cut anywhere gives what the whole gives
// (the same text, or a refusal at the same byte).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "glyphmill/notations/decode.h"

namespace {

struct Outcome {
  bool refused = false;
  std::size_t offset = 0;
  std::string text;
};

Outcome Whole(std::string_view body, glyphmill::notations::NotationId id) {
  Outcome outcome;
  try {
    outcome.text = glyphmill::notations::Decode(body, id);
  } catch (const glyphmill::notations::DecodeError& error) {
    outcome.refused = true;
    outcome.offset = error.Offset();
  }
  return outcome;
}

Outcome Pieces(std::string_view body, std::size_t cut, glyphmill::notations::NotationId id) {
  Outcome outcome;
  glyphmill::notations::Decoder decoder(id);
  try {
    decoder.Feed(body.substr(0, cut), outcome.text);
    decoder.Feed(body.substr(cut), outcome.text);
    decoder.Finish(outcome.text);
  } catch (const glyphmill::notations::DecodeError& error) {
    outcome.refused = true;
    outcome.offset = error.Offset();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = glyphmill::notations::fuzzing::Split(data, size);
  const Outcome whole = Whole(input.body, input.id);
  const Outcome pieces = Pieces(input.body, input.cut, input.id);
  FUZZ_CHECK(whole.refused == pieces.refused);
  if (whole.refused) {
    FUZZ_CHECK(whole.offset == pieces.offset);
    FUZZ_CHECK(whole.offset <= input.body.size());
  } else {
    FUZZ_CHECK(whole.text == pieces.text);
  }
  return 0;
}
