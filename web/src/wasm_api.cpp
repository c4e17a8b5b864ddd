// The core's streaming converters, and the notation library's, as plain C
// functions for the page's worker and the node tests. Memory is the caller's
// to free; nothing here throws across the boundary: a conversion that runs
// out of memory, or that a notation refuses, reports it.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glyphmill/below_nine.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_report.h"
#include "glyphmill/encode_text.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/notation.h"
#include "glyphmill/text_place.h"

#ifdef GLYPHMILL_WASM_SCAN
#include "glyphmill/notations/scan.h"
#endif

namespace {

namespace gn = glyphmill::notations;

// Feed and Finish's answer when the notation refused the input; the
// converter's Error and ErrorOffset say why and where.
constexpr long kRefused = -2;

struct Converter {
  bool decode = false;
  glyphmill::TextEncoder encoder;
  glyphmill::CodeDecoder decoder;
  // For another notation than the core's.
  std::optional<gn::Encoder> notation_encoder;
  std::optional<gn::Decoder> notation_decoder;
  // For a notation found as the text comes (AutoDecoder's, as the dialogs' detect).
  std::optional<gn::AutoDecoder> auto_decoder;
  // Beside the core's decoder: what the lenient decode passed over.
  std::optional<glyphmill::DecodeReport> report;
  // Beside the core's decoder: whether the input is exactly EncodeText of
  // what it gave, which passes over nothing. `written` is that encoding of
  // the last output, `unmatched` the input beyond what was compared.
  struct Recheck {
    glyphmill::TextEncoder encoder;
    std::string written;
    std::string unmatched;
    bool exact = true;
  };
  std::optional<Recheck> recheck;
  // When encoding with the core: refuse bytes 0 to 8, which decoding gives
  // back as 9; `places` counts where in the input each piece starts.
  bool keep_bytes = false;
  glyphmill::PlaceCounter places;
  std::string output;  // what the last Feed or Finish produced, but for the core's encoder
  // The core's encoder writes straight into memory of the size it may need,
  // left unfilled: a std::string grows only by filling, and writing its codes
  // piece by piece into one takes three times as long (the first `size`
  // bytes are the last output).
  struct Written {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  } written;
  std::string error;  // why the notation refused the input, or why it cannot start
  std::size_t error_offset = 0;
  glyphmill::TextPlace error_place;
  std::string notes;  // the last GlyphmillConverterNotes answer
};

// Compares the next input and what the decoder gave for it with the
// encoding of that output, as far as both reach. The encoding never runs
// ahead of the input, and lags it by the field the decoder holds: only that
// tail is kept.
void CompareWithEncoding(Converter::Recheck& recheck, std::string_view input,
                         std::string_view output, bool finish) {
  if (!recheck.exact) return;
  std::string& written = recheck.written;
  written.clear();
  recheck.encoder.Feed(output, written);
  if (finish) recheck.encoder.Finish(written);
  std::string& carry = recheck.unmatched;
  const std::size_t from_carry = std::min(carry.size(), written.size());
  bool same = carry.compare(0, from_carry, written, 0, from_carry) == 0;
  if (same && from_carry < carry.size()) {
    carry.erase(0, from_carry);
    carry.append(input);
  } else if (same) {
    const std::size_t rest = written.size() - from_carry;
    same = rest <= input.size() &&
           input.substr(0, rest) == std::string_view(written).substr(from_carry);
    if (same) carry.assign(input.substr(rest));
  }
  recheck.exact = same && !(finish && !carry.empty());
  if (!recheck.exact) std::string().swap(carry);
}

// Refuses `input` at its first byte below 9, when the converter keeps bytes,
// in glyphmill-cli's words.
void CheckKeptBytes(Converter& converter, std::string_view input) {
  if (!converter.keep_bytes) return;
  if (const std::size_t at = glyphmill::FindByteBelowNine(input); at != std::string_view::npos) {
    throw gn::NotationError(converter.places.Bytes() + at, converter.places.PlaceIn(input, at),
                            glyphmill::DescribeCharacterBelowNine(input[at]));
  }
  converter.places.Advance(input);
}

// Room for `more` bytes after those written so far, keeping them.
char* RoomToWrite(Converter::Written& written, std::size_t more) {
  if (written.capacity - written.size < more) {
    std::unique_ptr<char[]> larger(new char[written.size + more]);
    if (written.size != 0) std::memcpy(larger.get(), written.bytes.get(), written.size);
    written.bytes = std::move(larger);
    written.capacity = written.size + more;
  }
  return written.bytes.get() + written.size;
}

// Whether the converter is the core's encoder, whose output is `written`.
bool WritesDirectly(const Converter& converter) {
  return !converter.decode && !converter.notation_encoder;
}

// Appends to the converter's output what `input`, the next bytes, gives.
void FeedInput(Converter& converter, std::string_view input) {
  std::string& out = converter.output;
  if (converter.auto_decoder) {
    converter.auto_decoder->Feed(input, out);
  } else if (converter.notation_decoder) {
    converter.notation_decoder->Feed(input, out);
  } else if (converter.notation_encoder) {
    CheckKeptBytes(converter, input);
    converter.notation_encoder->Feed(input, out);
  } else if (converter.decode) {
    const std::size_t start = out.size();
    out.reserve(start + glyphmill::CodeDecoder::MaxOutput(input.size()));
    // With notes the report is the decoder: one reading gives both.
    if (converter.report) {
      converter.report->Feed(input, out);
    } else {
      converter.decoder.Feed(input, out);
    }
    if (converter.recheck) {
      CompareWithEncoding(*converter.recheck, input, std::string_view(out).substr(start), false);
    }
  } else {
    CheckKeptBytes(converter, input);
    Converter::Written& written = converter.written;
    char* const start = RoomToWrite(written, glyphmill::TextEncoder::MaxOutput(input.size()));
    written.size += static_cast<std::size_t>(converter.encoder.Feed(input, start) - start);
  }
}

// Appends to the converter's output what the end of the text gives.
void FinishInput(Converter& converter) {
  std::string& out = converter.output;
  if (converter.auto_decoder) {
    converter.auto_decoder->Finish(out);
  } else if (converter.notation_decoder) {
    converter.notation_decoder->Finish(out);
  } else if (converter.notation_encoder) {
    converter.notation_encoder->Finish(out);
  } else if (converter.decode) {
    const std::size_t start = out.size();
    if (converter.report) {
      converter.report->Finish(out);
    } else {
      converter.decoder.Finish(out);
    }
    if (converter.recheck) {
      CompareWithEncoding(*converter.recheck, {}, std::string_view(out).substr(start), true);
    }
  } else {
    Converter::Written& written = converter.written;
    char* const start = RoomToWrite(written, 1);
    written.size += static_cast<std::size_t>(converter.encoder.Finish(start) - start);
  }
}

// The output size, or -1 when memory for it could not be obtained.
long Produced(const Converter& converter) {
  return static_cast<long>(WritesDirectly(converter) ? converter.written.size
                                                     : converter.output.size());
}

template <typename Work>
long Run(Converter& converter, Work work) {
  converter.output.clear();
  converter.written.size = 0;
  try {
    work();
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const gn::NotationError& e) {
    converter.error = e.what();
    converter.error_offset = e.Offset();
    converter.error_place = e.Place();
    return kRefused;
  }
  return Produced(converter);
}

std::optional<gn::NotationId> NotationOf(int id) {
  const auto all = gn::AllNotations();
  if (id < 0 || static_cast<std::size_t>(id) >= all.size()) return std::nullopt;
  return all[static_cast<std::size_t>(id)];
}

std::optional<gn::Unit> UnitOf(int unit) {
  switch (unit) {
    case 0:
      return gn::Unit::kBytes;
    case 1:
      return gn::Unit::kUtf16;
    case 2:
      return gn::Unit::kCodePoints;
    default:
      return std::nullopt;
  }
}

#ifdef GLYPHMILL_WASM_SCAN
// The expressions a scan found, for the caller to read one field at a time.
struct ScanResult {
  std::vector<gn::FoundExpression> found;
};

int NotationNumber(gn::NotationId id) {
  const auto all = gn::AllNotations();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == id) return static_cast<int>(i);
  }
  return -1;
}
#endif  // GLYPHMILL_WASM_SCAN

int UnitNumber(gn::Unit unit) {
  switch (unit) {
    case gn::Unit::kBytes:
      return 0;
    case gn::Unit::kUtf16:
      return 1;
    case gn::Unit::kCodePoints:
      return 2;
  }
  return -1;
}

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

// From the start, the core's decoder notes what it passes over, for
// GlyphmillConverterNotes (the report then decodes, in the same reading),
// or, with `recheck`, only checks that it passes over nothing (a fifth of
// that), for GlyphmillConverterExact. False without memory.
EMSCRIPTEN_KEEPALIVE int GlyphmillConverterNoteDecode(Converter* converter, int recheck) {
  if (!converter->decode || converter->notation_decoder || converter->auto_decoder) return 1;
  try {
    if (recheck != 0) {
      converter->recheck.emplace();
    } else {
      converter->report.emplace();
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// From now on the core's encoder refuses bytes 0 to 8 (decoding gives each
// back as 9), with the place of the first: "\x01" -> refused at line 1,
// column 1. glyphmill-cli refuses them so when it reads text in a code page.
EMSCRIPTEN_KEEPALIVE void GlyphmillConverterKeepBytes(Converter* converter) {
  converter->keep_bytes = !converter->decode;
}

// A converter in notation `notation` (its place in AllNotations) that counts
// in `unit` (0 bytes, 1 UTF-16 units, 2 code points; -1 the notation's
// default, which decoding always uses), in lines of about `width` characters
// (0: one line) and, with `literals`, printable runs as string literals (the
// options of glyphmill-cli's --width and --literals). Decoding with
// `notation` -1 reads the
// notation that AutoDecoder finds (GlyphmillConverterReadAs says which).
// Null without memory; a converter whose Error is not empty when the
// notation cannot write that unit.
EMSCRIPTEN_KEEPALIVE Converter* GlyphmillNotationConverterNew(int decode, int notation, int unit,
                                                              int width, int literals) {
  auto* converter = new (std::nothrow) Converter;
  if (converter == nullptr) return nullptr;
  converter->decode = decode != 0;
  try {
    if (converter->decode && notation == -1) {
      converter->auto_decoder.emplace();
      return converter;
    }
    const std::optional<gn::NotationId> id = NotationOf(notation);
    if (!id) {
      converter->error = "unknown notation " + std::to_string(notation);
      return converter;
    }
    if (converter->decode) {
      converter->notation_decoder.emplace(*id);
      return converter;
    }
    gn::EncodeOptions options;
    options.notation = *id;
    options.unit = UnitOf(unit);
    options.width = width > 0 ? static_cast<std::size_t>(width) : 0;
    options.literals = literals != 0;
    converter->error = gn::CheckEncodeOptions(options);
    if (converter->error.empty()) converter->notation_encoder.emplace(options);
  } catch (const std::bad_alloc&) {
    delete converter;
    return nullptr;
  }
  return converter;
}

EMSCRIPTEN_KEEPALIVE void GlyphmillConverterDelete(Converter* converter) { delete converter; }

// Converts the next `size` bytes at `chunk`; the result replaces the
// converter's output. Returns the output's size, -1 without memory, or -2
// when the notation refused the input (see GlyphmillConverterError).
EMSCRIPTEN_KEEPALIVE long GlyphmillConverterFeed(Converter* converter, const char* chunk,
                                                 std::size_t size) {
  return Run(*converter, [&] { FeedInput(*converter, std::string_view(chunk, size)); });
}

// Ends the text: the closing parenthesis, or the last field.
EMSCRIPTEN_KEEPALIVE long GlyphmillConverterFinish(Converter* converter) {
  return Run(*converter, [&] { FinishInput(*converter); });
}

// A Feed of the `size` bytes at `text` and the Finish after it in one call,
// their outputs together in the converter's output, for a text that is all
// at hand: its result lies in one place, where the caller reads it once.
// Returns as Feed does.
EMSCRIPTEN_KEEPALIVE long GlyphmillConverterWhole(Converter* converter, const char* text,
                                                  std::size_t size) {
  return Run(*converter, [&] {
    FeedInput(*converter, std::string_view(text, size));
    FinishInput(*converter);
  });
}

EMSCRIPTEN_KEEPALIVE const char* GlyphmillConverterOutput(const Converter* converter) {
  return WritesDirectly(*converter) ? converter->written.bytes.get() : converter->output.data();
}

// Why the notation refused the input or the converter cannot start, as a
// NUL-terminated UTF-8 text: empty when it did not.
EMSCRIPTEN_KEEPALIVE const char* GlyphmillConverterError(const Converter* converter) {
  return converter->error.c_str();
}

// The byte of the whole input where the refusal was.
EMSCRIPTEN_KEEPALIVE std::size_t GlyphmillConverterErrorOffset(const Converter* converter) {
  return converter->error_offset;
}

// Its line and column (from 1, the column in characters).
EMSCRIPTEN_KEEPALIVE std::size_t GlyphmillConverterErrorLine(const Converter* converter) {
  return converter->error_place.line;
}
EMSCRIPTEN_KEEPALIVE std::size_t GlyphmillConverterErrorColumn(const Converter* converter) {
  return converter->error_place.column;
}

// What the core's decode passed over, once finished, as a NUL-terminated
// UTF-8 text: with `full` 0 the dialog's one line ("1:8: ignored after the
// number 72: \",105\"; hint: ..."), else the first `full` notes and every
// hint, one to a line. Empty when it passed over nothing, or for any other
// converter; null without memory.
EMSCRIPTEN_KEEPALIVE const char* GlyphmillConverterNotes(Converter* converter, int full) {
  try {
    converter->notes.clear();
    if (!converter->report) return converter->notes.c_str();
    if (full <= 0) {
      converter->notes = converter->report->Summary();
    } else {
      for (const std::string& line : converter->report->Lines(static_cast<std::size_t>(full),
                                                              glyphmill::HintStyle::kDialog)) {
        converter->notes += line;
        converter->notes += '\n';
      }
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return converter->notes.c_str();
}

// After Finish, with a recheck: 1 when the input was exactly EncodeText of
// the output ("CHR$(72, 105)"), which the decode read as written; else 0
// ("CHR$(72,105)", also "CHR$(72, 105)\n").
EMSCRIPTEN_KEEPALIVE int GlyphmillConverterExact(const Converter* converter) {
  return converter->recheck && converter->recheck->exact ? 1 : 0;
}

// The notation that the report's hint names (it reads the text as meant),
// or the empty text.
EMSCRIPTEN_KEEPALIVE const char* GlyphmillConverterLikelyNotation(const Converter* converter) {
  return converter->report ? converter->report->LikelyNotation().c_str() : "";
}

// The most bytes that the core's converter gives for `size` input bytes fed
// in Feeds of `piece` bytes (the last may be shorter) and one Finish, from
// the core's own bounds. A double: five times a large input does not fit in
// 32 bits.
EMSCRIPTEN_KEEPALIVE double GlyphmillMaxOutput(int decode, double size, double piece) {
  const auto bound = [decode](std::size_t chunk) {
    return static_cast<double>(decode != 0 ? glyphmill::CodeDecoder::MaxOutput(chunk)
                                           : glyphmill::TextEncoder::MaxOutput(chunk));
  };
  const double full = std::floor(size / piece);
  const auto rest = static_cast<std::size_t>(size - full * piece);
  return full * bound(static_cast<std::size_t>(piece)) + bound(rest);
}

// The notation (its place in AllNotations) that a converter made with
// notation -1 reads, once decided; -1 before, or for any other converter.
EMSCRIPTEN_KEEPALIVE int GlyphmillConverterReadAs(const Converter* converter) {
  if (!converter->auto_decoder) return -1;
  const std::optional<gn::NotationId> chosen = converter->auto_decoder->Notation();
  if (!chosen) return -1;
  const auto all = gn::AllNotations();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == *chosen) return static_cast<int>(i);
  }
  return -1;
}

#ifdef GLYPHMILL_WASM_SCAN
// (The npm package's build only: the page scans nothing.)
// The code expressions in the `size` bytes of source text at `text`, as
// glyphmill-cli scan finds them in a file named `file_name` (its extension
// tells the language; NUL-terminated, may be empty): only those an analyst
// wants to see (Notable) unless `all`. Null without memory.
//   "x = Chr(104) & Chr(105)" in a.bas -> one, at line 1, column 5: "hi", vb
EMSCRIPTEN_KEEPALIVE ScanResult* GlyphmillScan(const char* text, std::size_t size,
                                               const char* file_name, int all) {
  auto* result = new (std::nothrow) ScanResult;
  if (result == nullptr) return nullptr;
  try {
    for (gn::FoundExpression& found : gn::ScanText(std::string_view(text, size), file_name)) {
      if (all != 0 || gn::Notable(found)) result->found.push_back(std::move(found));
    }
  } catch (const std::bad_alloc&) {
    delete result;
    return nullptr;
  }
  return result;
}

EMSCRIPTEN_KEEPALIVE void GlyphmillScanDelete(ScanResult* result) { delete result; }

EMSCRIPTEN_KEEPALIVE int GlyphmillScanCount(const ScanResult* result) {
  return static_cast<int>(result->found.size());
}

// Field `field` of expression `index`: 0 offset, 1 end, 2 line, 3 column,
// 4 end line, 5 end column, 6 notation (its place in AllNotations), 7 codes,
// 8 partial, 9 cut; -1 for another.
EMSCRIPTEN_KEEPALIVE double GlyphmillScanField(const ScanResult* result, int index, int field) {
  const gn::FoundExpression& found = result->found[static_cast<std::size_t>(index)];
  switch (field) {
    case 0:
      return static_cast<double>(found.offset);
    case 1:
      return static_cast<double>(found.end);
    case 2:
      return static_cast<double>(found.line);
    case 3:
      return static_cast<double>(found.column);
    case 4:
      return static_cast<double>(found.end_line);
    case 5:
      return static_cast<double>(found.end_column);
    case 6:
      return NotationNumber(found.notation);
    case 7:
      return static_cast<double>(found.codes);
    case 8:
      return found.partial ? 1 : 0;
    case 9:
      return found.cut ? 1 : 0;
    default:
      return -1;
  }
}

// The bytes that expression `index` decodes to, and how many.
EMSCRIPTEN_KEEPALIVE const char* GlyphmillScanText(const ScanResult* result, int index) {
  return result->found[static_cast<std::size_t>(index)].text.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t GlyphmillScanTextSize(const ScanResult* result, int index) {
  return result->found[static_cast<std::size_t>(index)].text.size();
}

#endif  // GLYPHMILL_WASM_SCAN

EMSCRIPTEN_KEEPALIVE int GlyphmillNotationCount() {
  return static_cast<int>(gn::AllNotations().size());
}

// The command-line name of notation `notation`, NUL-terminated, or null.
EMSCRIPTEN_KEEPALIVE const char* GlyphmillNotationName(int notation) {
  const std::optional<gn::NotationId> id = NotationOf(notation);
  if (!id) return nullptr;
  static std::string name;  // the last name asked for; the worker asks one at a time
  name = gn::NotationName(*id);
  return name.c_str();
}

// The `index`th unit that notation `notation` can count in (the first is its
// default), or -1 past the last.
EMSCRIPTEN_KEEPALIVE int GlyphmillNotationUnit(int notation, int index) {
  const std::optional<gn::NotationId> id = NotationOf(notation);
  if (!id || index < 0) return -1;
  const auto units = gn::NotationUnits(*id);
  if (static_cast<std::size_t>(index) >= units.size()) return -1;
  return UnitNumber(units[static_cast<std::size_t>(index)]);
}

// The notation (its place in AllNotations) whose reader reads all of the
// `size` bytes at `input`; -1 when none does, -2 without memory.
EMSCRIPTEN_KEEPALIVE int GlyphmillDetectNotation(const char* input, std::size_t size) {
  try {
    const std::optional<gn::NotationId> found = gn::DetectNotation(std::string_view(input, size));
    if (!found) return -1;
    const auto all = gn::AllNotations();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == *found) return static_cast<int>(i);
    }
    return -1;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

}  // extern "C"
