#include "notation_run.h"

#include <cstdio>
#include <optional>

#include "convert_stream.h"
#include "glyphmill/code_page.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/scan.h"
#include "input_places.h"
#include "output.h"

namespace glyphmill::cli {
namespace {

namespace gn = glyphmill::notations;

constexpr std::size_t kWriteSize = 64 * 1024;

bool CountsBytes(gn::NotationId id, std::optional<gn::Unit> unit) {
  return unit.value_or(gn::NotationUnits(id).front()) == gn::Unit::kBytes;
}

// The text side through a code page, in the direction that the notation's
// unit asks for: a byte notation's bytes are the code page's, a character
// notation's text is UTF-8.
class TextCodePage {
 public:
  bool Open(const Options& options, CodePageDirection direction, std::string& error) {
    if (!options.code_page) return true;
    std::optional<CodePage> page = CodePage::Open(*options.code_page, error);
    if (!page) return false;
    stream_.emplace(page->Stream(direction));
    places_.Start(direction == CodePageDirection::kToCodePage ? "the text" : "the decoded text");
    return true;
  }
  // Appends `in` converted (or as it is without a code page) to `out`.
  bool Feed(std::string_view in, std::string& out, std::string& error) {
    if (!stream_) {
      out.append(in);
      return true;
    }
    places_.Feed(in);
    CodePageFailure failure;
    if (stream_->Feed(in, out, failure)) return true;
    error = places_.Describe(failure.offset) + ": " + failure.message;
    return false;
  }
  bool Finish(std::string& out, std::string& error) {
    if (!stream_) return true;
    CodePageFailure failure;
    if (stream_->Finish(out, failure)) return true;
    error = places_.Describe(failure.offset) + ": " + failure.message;
    return false;
  }

 private:
  std::optional<CodePageStream> stream_;
  InputPlaces places_;
};

RunStatus Encode(const Options& options, gn::NotationId id, std::string& error) {
  gn::EncodeOptions encode;
  encode.notation = id;
  if (options.unit) {
    encode.unit = gn::FindUnit(*options.unit);
    if (!encode.unit) {
      error = "unknown unit '" + *options.unit + "' (bytes, utf16 or codepoints)";
      return RunStatus::kUsageError;
    }
  }
  encode.literals = options.literals;
  encode.width = options.width.value_or(0);
  if (const std::string problem = gn::CheckEncodeOptions(encode); !problem.empty()) {
    error = problem;
    return RunStatus::kUsageError;
  }
  TextCodePage text;
  const bool bytes = CountsBytes(id, encode.unit);
  if (!text.Open(options, bytes ? CodePageDirection::kToCodePage : CodePageDirection::kFromCodePage,
                 error)) {
    return RunStatus::kUsageError;
  }
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  gn::Encoder encoder(encode);
  std::string converted;
  std::string out;
  try {
    const bool read = ReadInputs(
        options.inputs, [](const std::string&) {},
        [&](std::string_view chunk, std::string& feed_error) {
          converted.clear();
          if (!text.Feed(chunk, converted, feed_error)) return false;
          encoder.Feed(converted, out);
          if (out.size() < kWriteSize) return true;
          const bool written = output->Write(out, feed_error);
          out.clear();
          return written;
        },
        error);
    if (!read) return RunStatus::kFailure;
    converted.clear();
    if (!text.Finish(converted, error)) return RunStatus::kFailure;
    encoder.Feed(converted, out);
    encoder.Finish(out);
  } catch (const gn::EncodeError& e) {
    error = DescribePlace(e.Place()) + ": " + std::string(gn::NotationName(id)) +
            " counts characters and the text is " + e.what() +
            (options.code_page ? "" : " (name its encoding with --codepage)");
    return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

// A decoder of a named notation, or of the one that AutoDecoder finds.
class AnyDecoder {
 public:
  explicit AnyDecoder(std::optional<gn::NotationId> id) {
    if (id) {
      named_.emplace(*id);
    } else {
      automatic_.emplace();
    }
  }
  void Feed(std::string_view chunk, std::string& out) {
    if (named_) {
      named_->Feed(chunk, out);
    } else {
      automatic_->Feed(chunk, out);
    }
  }
  void Finish(std::string& out) {
    if (named_) {
      named_->Finish(out);
    } else {
      automatic_->Finish(out);
    }
  }
  // The notation read in, once known.
  std::optional<gn::NotationId> Notation(std::optional<gn::NotationId> named) const {
    return named ? named : automatic_->Notation();
  }

 private:
  std::optional<gn::Decoder> named_;
  std::optional<gn::AutoDecoder> automatic_;
};

RunStatus Decode(const Options& options, std::optional<gn::NotationId> named, std::string& error) {
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  // The code page's direction follows the notation's unit, known only once
  // an automatic decode has decided: nothing is decoded before that.
  TextCodePage text;
  bool text_open = false;
  AnyDecoder decoder(named);
  std::string decoded;
  std::string out;
  // Once the notation is known: the note that names it, and the code page.
  const auto settle = [&](std::string& settle_error) {
    if (text_open) return true;
    const std::optional<gn::NotationId> id = decoder.Notation(named);
    if (!id) return true;
    if (!named && !options.quiet) {
      std::fprintf(stderr, "glyphmill-cli: decode: read as %s (--notation %s)\n",
                   std::string(gn::NotationName(*id)).c_str(),
                   std::string(gn::NotationName(*id)).c_str());
    }
    text_open = true;
    return text.Open(options,
                     CountsBytes(*id, std::nullopt) ? CodePageDirection::kFromCodePage
                                                    : CodePageDirection::kToCodePage,
                     settle_error);
  };
  bool usage = false;
  const auto feed = [&](std::string_view chunk, std::string& feed_error) {
    decoded.clear();
    decoder.Feed(chunk, decoded);
    if (!settle(feed_error)) {
      usage = true;
      return false;
    }
    if (!text.Feed(decoded, out, feed_error)) return false;
    if (out.size() < kWriteSize) return true;
    const bool written = output->Write(out, feed_error);
    out.clear();
    return written;
  };
  // A code page name is checked before any input is read.
  if (named && !settle(error)) return RunStatus::kUsageError;
  if (!named && options.code_page && !CodePage::Open(*options.code_page, error)) {
    return RunStatus::kUsageError;
  }
  try {
    if (!ReadInputs(
            options.inputs, [](const std::string&) {}, feed, error)) {
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    decoded.clear();
    decoder.Finish(decoded);
    if (!settle(error)) return RunStatus::kUsageError;
    if (!text.Feed(decoded, out, error) || !text.Finish(out, error)) return RunStatus::kFailure;
  } catch (const gn::DecodeError& e) {
    const std::optional<gn::NotationId> id = decoder.Notation(named);
    error = id ? std::string(gn::NotationName(*id)) + " reader: " + e.Describe()
               : e.Describe() + "; name one with --notation (" + NotationNames() + ")";
    return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

std::string JsonString(std::string_view bytes) {
  // Bytes that are not UTF-8 stand as the character of the same number; the
  // "hex" member has them exactly.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      const std::size_t length = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      bool valid = length != 0 && i + length <= bytes.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
      }
      if (valid && gn::EscapeForLine(bytes.substr(i, length)) == bytes.substr(i, length)) {
        out.append(bytes.substr(i, length));
        i += length - 1;
      } else {
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
      }
    }
  }
  return out + "\"";
}

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

}  // namespace

std::string NotationNames() {
  std::string names;
  for (const gn::NotationId id : gn::AllNotations()) {
    if (!names.empty()) names += ", ";
    names += gn::NotationName(id);
  }
  return names;
}

RunStatus RunNotationConversion(const Options& options, Direction direction, std::string& error) {
  const std::string name = options.notation.value_or("chr$");
  const bool automatic = direction == Direction::kDecode && name == "auto";
  const std::optional<gn::NotationId> id = gn::FindNotation(name);
  if (!id && !automatic) {
    error = "unknown notation '" + name + "' (" + NotationNames() +
            (direction == Direction::kDecode ? ", or auto)" : ")");
    return RunStatus::kUsageError;
  }
  return direction == Direction::kEncode ? Encode(options, *id, error) : Decode(options, id, error);
}

RunStatus RunScan(const Options& options, std::string& error) {
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  const std::vector<std::string> standard_input{"-"};
  std::string out;
  bool written = true;
  for (const std::string& input : options.inputs.empty() ? standard_input : options.inputs) {
    const std::string label = input == "-" ? "-" : input;
    gn::Scanner scanner(input == "-" ? std::string_view() : std::string_view(input));
    const auto report = [&](const gn::FoundExpression& found) {
      const std::string notation(gn::NotationName(found.notation));
      if (options.json) {
        out += "{\"file\":" + JsonString(label) + ",\"line\":" + std::to_string(found.line) +
               ",\"column\":" + std::to_string(found.column) +
               ",\"end\":{\"line\":" + std::to_string(found.end_line) +
               ",\"column\":" + std::to_string(found.end_column) + "},\"notation\":\"" + notation +
               "\",\"text\":" + JsonString(found.text) + ",\"hex\":\"" + Hex(found.text) + "\"" +
               (found.partial ? ",\"partial\":true" : "") + "}\n";
      } else {
        out += label;
        out += ":" + std::to_string(found.line) + ":" + std::to_string(found.column) + ": ";
        out += notation;
        out += ": \"";
        out += gn::EscapeForLine(found.text);
        out += "\"\n";
      }
      if (out.size() >= kWriteSize && written) {
        std::string write_error;
        written = output->Write(out, write_error);
        if (!written) error = write_error;
        out.clear();
      }
    };
    const bool read = ReadInputs(
        {input}, [](const std::string&) {},
        [&](std::string_view chunk, std::string&) {
          scanner.Feed(chunk, report);
          return written;
        },
        error);
    if (!read) return RunStatus::kFailure;
    scanner.Finish(report);
    if (!written) return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

}  // namespace glyphmill::cli
