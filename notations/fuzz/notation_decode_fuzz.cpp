// A reader on any input: it reads or refuses, never crashes or reads past
// its input, and reading in pieces cut anywhere gives what the whole gives
// (the same text, or the same refusal after the same text). The second byte
// seeds the cuts: one cut, or many pieces of random small sizes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "glyphmill/notations/decode.h"

namespace {

struct Outcome {
  bool refused = false;
  std::size_t offset = 0;
  std::string message;
  std::string text;
};

Outcome Pieces(std::string_view body, const std::vector<std::size_t>& cuts,
               glyphmill::notations::NotationId id) {
  Outcome outcome;
  glyphmill::notations::Decoder decoder(id);
  try {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      decoder.Feed(body.substr(from, cut - from), outcome.text);
      from = cut;
    }
    decoder.Feed(body.substr(from), outcome.text);
    decoder.Finish(outcome.text);
  } catch (const glyphmill::notations::DecodeError& error) {
    outcome.refused = true;
    outcome.offset = error.Offset();
    outcome.message = error.what();
  }
  return outcome;
}

std::vector<std::size_t> Cuts(const glyphmill::notations::fuzzing::FuzzInput& input) {
  std::vector<std::size_t> cuts;
  if (input.choice & 0x80) {
    // Many pieces from a small generator seeded by the cut byte: of 1 to 16
    // bytes, and now and then up to 200, past the fast paths' lookahead.
    std::uint32_t state = static_cast<std::uint32_t>(input.cut) * 2654435761U + 1;
    for (std::size_t at = 0;;) {
      state = state * 1103515245U + 12345U;
      at += (state >> 16) % ((state & 0x300) == 0 ? 200 : 16) + 1;
      if (at >= input.body.size()) break;
      cuts.push_back(at);
    }
  } else {
    cuts.push_back(input.cut);
  }
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = glyphmill::notations::fuzzing::Split(data, size);
  const Outcome whole = Pieces(input.body, {}, input.id);
  const Outcome pieces = Pieces(input.body, Cuts(input), input.id);
  // The whole-input reader behind Decode agrees too.
  Outcome at_once;
  try {
    at_once.text = glyphmill::notations::Decode(input.body, input.id);
  } catch (const glyphmill::notations::DecodeError& error) {
    at_once.refused = true;
    at_once.offset = error.Offset();
    at_once.message = error.what();
  }
  FUZZ_CHECK(at_once.refused == whole.refused);
  FUZZ_CHECK(at_once.offset == whole.offset && at_once.message == whole.message);
  FUZZ_CHECK(at_once.refused || at_once.text == whole.text);
  FUZZ_CHECK(whole.refused == pieces.refused);
  FUZZ_CHECK(whole.text == pieces.text);
  if (whole.refused) {
    FUZZ_CHECK(whole.offset == pieces.offset);
    FUZZ_CHECK(whole.message == pieces.message);
    FUZZ_CHECK(whole.offset <= input.body.size());
  }
  return 0;
}
