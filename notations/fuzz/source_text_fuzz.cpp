// SourceText on any file: in two pieces it reads as whole, and through
// Text as through Feed; what it reads is the file without its mark (UTF-16
// written back as UTF-16 gives the file's units again); a refusal lies
// inside a UTF-16 file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "glyphmill/notations/source_text.h"
#include "source_reading.h"

namespace {

using glyphmill::notations::SourceEncoding;

using Reading = glyphmill::notations::testing::SourceReading;

// In two pieces, cut at `cut`; with `in_place`, through Text rather than Feed.
Reading Read(std::string_view file, std::size_t cut, bool in_place = false) {
  return glyphmill::notations::testing::ReadSourceInPieces(file, {cut}, in_place);
}

// UTF-8 (valid, as the reading made it) back to UTF-16 units, as bytes.
std::string ToUtf16(std::string_view text, bool little) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    out += little ? low : high;
    out += little ? high : low;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    FUZZ_CHECK(i + length <= text.size());
    std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      FUZZ_CHECK((next & 0xC0) == 0x80);
      c = c << 6 | (next & 0x3F);
    }
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    i += length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = glyphmill::notations::fuzzing::Split(data, size);
  const std::string_view file = input.body;
  const Reading whole = Read(file, file.size());
  const Reading pieces = Read(file, input.cut);
  FUZZ_CHECK(pieces.refused_at == whole.refused_at && pieces.encoding == whole.encoding);
  const Reading in_place = Read(file, input.cut, true);
  FUZZ_CHECK(in_place.refused_at == pieces.refused_at && in_place.encoding == pieces.encoding &&
             in_place.text == pieces.text);
  const bool utf16 =
      whole.encoding == SourceEncoding::kUtf16Le || whole.encoding == SourceEncoding::kUtf16Be;
  if (whole.refused_at) {
    FUZZ_CHECK(utf16 && *whole.refused_at >= 2 && *whole.refused_at < file.size());
    return 0;
  }
  FUZZ_CHECK(pieces.text == whole.text);
  switch (whole.encoding) {
    case SourceEncoding::kBytes:
      FUZZ_CHECK(whole.text == file);
      FUZZ_CHECK(!file.starts_with("\xEF\xBB\xBF") && !file.starts_with("\xFF\xFE") &&
                 !file.starts_with("\xFE\xFF"));
      break;
    case SourceEncoding::kUtf8:
      FUZZ_CHECK(file.starts_with("\xEF\xBB\xBF") && whole.text == file.substr(3));
      break;
    case SourceEncoding::kUtf16Le:
    case SourceEncoding::kUtf16Be: {
      const bool little = whole.encoding == SourceEncoding::kUtf16Le;
      FUZZ_CHECK(file.starts_with(little ? "\xFF\xFE" : "\xFE\xFF"));
      FUZZ_CHECK(ToUtf16(whole.text, little) == file.substr(2));
      break;
    }
  }
  return 0;
}
