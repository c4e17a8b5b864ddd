// The core's streaming converters as plain C functions for the page's worker
// and the node tests. Memory is the caller's to free; nothing here throws
// across the boundary: a conversion that runs out of memory reports it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

namespace {

struct Converter {
  bool decode = false;
  glyphmill::TextEncoder encoder;
  glyphmill::CodeDecoder decoder;
  std::string output;  // what the last Feed or Finish produced
};

// The output size, or -1 when memory for it could not be obtained.
long Produced(const Converter& converter) { return static_cast<long>(converter.output.size()); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* GlyphmillAlloc(std::size_t size) { return std::malloc(size); }

EMSCRIPTEN_KEEPALIVE void GlyphmillFree(void* pointer) { std::free(pointer); }

// A converter for one whole text: encode (0) or decode (1).
EMSCRIPTEN_KEEPALIVE Converter* GlyphmillConverterNew(int decode) {
  auto* converter = new (std::nothrow) Converter;
  if (converter != nullptr) converter->decode = decode != 0;
  return converter;
}

EMSCRIPTEN_KEEPALIVE void GlyphmillConverterDelete(Converter* converter) { delete converter; }

// Converts the next `size` bytes at `chunk`; the result replaces the
// converter's output. Returns the output's size, or -1 without memory.
EMSCRIPTEN_KEEPALIVE long GlyphmillConverterFeed(Converter* converter, const char* chunk,
                                                 std::size_t size) {
  converter->output.clear();
  try {
    const std::string_view input(chunk, size);
    if (converter->decode) {
      converter->output.reserve(glyphmill::CodeDecoder::MaxOutput(size));
      converter->decoder.Feed(input, converter->output);
    } else {
      converter->output.reserve(size * 5 + 5);
      converter->encoder.Feed(input, converter->output);
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Produced(*converter);
}

// Ends the text: the closing parenthesis, or the last field.
EMSCRIPTEN_KEEPALIVE long GlyphmillConverterFinish(Converter* converter) {
  converter->output.clear();
  try {
    if (converter->decode) {
      converter->decoder.Finish(converter->output);
    } else {
      converter->encoder.Finish(converter->output);
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Produced(*converter);
}

EMSCRIPTEN_KEEPALIVE const char* GlyphmillConverterOutput(const Converter* converter) {
  return converter->output.data();
}

}  // extern "C"
