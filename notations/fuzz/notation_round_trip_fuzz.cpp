// Any text in any form its notation has: the writer either writes it or
// refuses text its unit cannot hold (not UTF-8), and the reader gives the text
// back; written in two pieces, the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glyphmill::notations;
  const auto input = fuzzing::Split(data, size);
  if (input.id == NotationId::kChrDollar) return 0;  // EncodeText and DecodeCodes: core's fuzzers
  EncodeOptions options;
  options.notation = input.id;
  const auto units = NotationUnits(input.id);
  options.unit = units[(input.choice >> 4) % units.size()];
  options.literals = (input.choice & 0x10) != 0;
  options.width = (input.choice & 0x20) != 0 ? input.cut % 90 : 0;
  if (!CheckEncodeOptions(options).empty()) return 0;
  std::string written;
  try {
    written = Encode(input.body, options);
  } catch (const EncodeError& error) {
    FUZZ_CHECK(*options.unit != Unit::kBytes && error.Offset() <= input.body.size());
    return 0;
  }
  Encoder encoder(options);
  std::string pieces;
  encoder.Feed(input.body.substr(0, input.cut), pieces);
  encoder.Feed(input.body.substr(input.cut), pieces);
  encoder.Finish(pieces);
  FUZZ_CHECK(pieces == written);
  FUZZ_CHECK(Decode(written, input.id) == input.body);
  return 0;
}
