// Streams a file through an Encoder, Decoder or Scanner in 1 MiB pieces, for
// whole-process timings and peak memory beside other tools:
//   glyphmill_notation_stream encode|decode NOTATION IN OUT
//   glyphmill_notation_stream scan IN          (prints how many it found)
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/scan.h"

namespace {

constexpr std::size_t kPiece = 1 << 20;

template <typename Step>
bool Pump(std::FILE* in, Step step) {
  std::vector<char> buffer(kPiece);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n == 0) return std::ferror(in) == 0;
    step(std::string_view(buffer.data(), n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace glyphmill::notations;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "scan" && argc == 3) {
      std::FILE* in = std::fopen(argv[2], "rb");
      if (in == nullptr) return 1;
      std::size_t found = 0;
      Scanner scanner(argv[2]);
      const auto count = [&found](const FoundExpression&) { ++found; };
      if (!Pump(in, [&](std::string_view piece) { scanner.Feed(piece, count); })) return 1;
      scanner.Finish(count);
      std::printf("%zu\n", found);
      return 0;
    }
    const auto id = argc == 5 ? FindNotation(argv[2]) : std::nullopt;
    if (!id || (mode != "encode" && mode != "decode")) {
      std::fprintf(stderr,
                   "usage: glyphmill_notation_stream encode|decode NOTATION IN OUT\n"
                   "       glyphmill_notation_stream scan IN\n");
      return 2;
    }
    std::FILE* in = std::fopen(argv[3], "rb");
    std::FILE* out = std::fopen(argv[4], "wb");
    if (in == nullptr || out == nullptr) return 1;
    std::string written;
    const auto flush = [&] {
      std::fwrite(written.data(), 1, written.size(), out);
      written.clear();
    };
    bool read = false;
    if (mode == "encode") {
      EncodeOptions options;
      options.notation = *id;
      Encoder encoder(options);
      read = Pump(in, [&](std::string_view piece) {
        encoder.Feed(piece, written);
        flush();
      });
      encoder.Finish(written);
    } else {
      Decoder decoder(*id);
      read = Pump(in, [&](std::string_view piece) {
        decoder.Feed(piece, written);
        flush();
      });
      decoder.Finish(written);
    }
    flush();
    return read && std::fclose(out) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
