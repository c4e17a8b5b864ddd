// The streaming encoder and decoder against the whole-buffer functions, with
// the input cut at split points that the fuzzer picks. Property: the pieces'
// output, concatenated, is the whole-buffer result, wherever the cuts fall
// (inside a delimiter, a number, an exponent or a run of removed characters).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte gives the number of cuts (0..7), the next ones their
  // places; the rest is the text.
  if (size == 0) return 0;
  const std::size_t cuts = data[0] % 8;
  if (size < 1 + cuts) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1 + cuts, size - 1 - cuts);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < cuts; ++i) {
    const std::size_t length = data[1 + i] % (text.size() - start + 1);
    pieces.push_back(text.substr(start, length));
    start += length;
  }
  pieces.push_back(text.substr(start));

  std::string decoded;
  glyphmill::CodeDecoder decoder;
  for (const std::string_view piece : pieces) {
    const std::size_t before = decoded.size();
    decoder.Feed(piece, decoded);
    FUZZ_CHECK(decoded.size() - before <= glyphmill::CodeDecoder::MaxOutput(piece.size()));
  }
  decoder.Finish(decoded);
  FUZZ_CHECK(decoded == glyphmill::DecodeCodes(text));

  std::string encoded;
  glyphmill::TextEncoder encoder;
  for (const std::string_view piece : pieces) {
    const std::size_t before = encoded.size();
    encoder.Feed(piece, encoded);
    FUZZ_CHECK(encoded.size() - before <= glyphmill::TextEncoder::MaxOutput(piece.size()));
  }
  encoder.Finish(encoded);
  FUZZ_CHECK(encoded == glyphmill::EncodeText(text));
  return 0;
}
