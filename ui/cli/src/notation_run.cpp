#include "notation_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "convert_stream.h"
#include "document_run.h"
#include "glyphmill/code_page.h"
#include "glyphmill/conversion.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/scan.h"
#include "glyphmill/notations/source_text.h"
#include "input_places.h"
#include "output.h"

namespace glyphmill::cli {
namespace {

namespace gn = glyphmill::notations;

constexpr std::size_t kWriteSize = 64 * 1024;

// The text side through a code page, in the direction that the notation's
// unit asks for (conversion::EncodeTextStream and DecodeTextStream); its
// refusals are placed in all the text of that side.
class TextCodePage {
 public:
  // Opens `code_page` (none: the bytes pass as they are) for the stream
  // that `open` makes of it.
  template <class OpenStream>
  bool Open(const std::optional<std::string>& code_page, const OpenStream& open,
            std::string& error) {
    if (!code_page) return true;
    std::optional<CodePage> page = CodePage::Open(*code_page, error);
    if (!page) return false;
    stream_.emplace(open(*page));
    places_.Start(stream_->Direction() == CodePageDirection::kToCodePage ? "the text"
                                                                         : "the decoded text");
    return true;
  }
  // Appends `in` converted (or as it is without a code page) to `out`.
  bool Feed(std::string_view in, std::string& out, std::string& error) {
    if (!stream_) {
      out.append(in);
      return true;
    }
    places_.Feed(in);
    conversion::TextFailure failure;
    if (stream_->Feed(in, out, failure)) return true;
    error = places_.Describe(failure.offset) + ": " + failure.message;
    return false;
  }
  bool Finish(std::string& out, std::string& error) {
    if (!stream_) return true;
    conversion::TextFailure failure;
    if (stream_->Finish(out, failure)) return true;
    error = places_.Describe(failure.offset) + ": " + failure.message;
    return false;
  }

 private:
  std::optional<conversion::TextStream> stream_;
  InputPlaces places_;
};

// Where in which input a refusal of a DecodeReader over several inputs
// stands: its place in all their text told as the input's own line and
// column (a mark takes none, and UTF-16 holds the same characters).
class SourceInputs {
 public:
  // The next input's text starts where `read` has got to.
  void Start(const std::string& label, const PlaceCounter& read) {
    inputs_.push_back({label, read.Bytes(), read.Place()});
  }
  // "notes.vb: ", for a refusal of the input's text itself.
  std::string Label() const { return inputs_.back().label + ": "; }
  // "notes.vb: line 2, column 7", where a refusal in all the text stands.
  std::string Where(const gn::NotationError& e) const {
    const std::uint64_t offset = e.Offset();
    const auto input = std::find_if(inputs_.rbegin(), inputs_.rend(),
                                    [offset](const Input& i) { return i.text_start <= offset; });
    if (input == inputs_.rend()) return DescribePlace(e.Place());
    return input->label + ": " + DescribePlace(Relative(*input, e.Place()));
  }

 private:
  struct Input {
    std::string label;
    std::uint64_t text_start;  // offset of its text in all the text
    TextPlace start;           // where its text starts in all the text
  };
  // A place in all the text as the place in the input's own text.
  static TextPlace Relative(const Input& input, TextPlace place) {
    if (place.line == input.start.line) return {1, place.column - input.start.column + 1};
    return {place.line - input.start.line + 1, place.column};
  }

  std::vector<Input> inputs_;
};

}  // namespace

RunStatus RunNotationEncode(const Options& options, const conversion::EncodePlan& plan,
                            std::string& error) {
  if (!CheckInputsAreNotOutput(options.inputs, options.output, error)) return RunStatus::kFailure;
  TextCodePage text;
  const auto open = [&plan](const CodePage& page) {
    return conversion::EncodeTextStream(page, plan);
  };
  if (!text.Open(options.code_page, open, error)) return RunStatus::kUsageError;
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  const gn::NotationId id = plan.options.notation;
  gn::Encoder encoder(plan.options);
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
    error = DescribePlace(e.Place()) + ": " +
            conversion::EncodeRefusalReason(e, id, options.code_page.has_value(), "--codepage");
    return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

RunStatus RunNotationDecode(const Options& options, const conversion::DecodePlan& plan,
                            std::string& error) {
  const bool named = plan.notation.has_value();
  if (!CheckInputsAreNotOutput(options.inputs, options.output, error)) return RunStatus::kFailure;
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  conversion::DecodeReader reader(plan, options.inputs.size() > 1);
  // The code page's direction follows the notation's unit, known only once
  // an automatic decode has decided: nothing is decoded before that.
  TextCodePage text;
  bool text_open = false;
  std::string decoded;
  std::string out;
  // Once the notation is known: the note that names it, and the code page.
  const auto settle = [&](std::string& settle_error) {
    if (text_open) return true;
    const std::optional<gn::NotationId> id = reader.Notation();
    if (!id) return true;
    if (!named && !options.quiet) {
      std::fprintf(stderr, "glyphmill-cli: decode: read as %s (--notation %s)\n",
                   std::string(gn::NotationName(*id)).c_str(),
                   std::string(gn::NotationName(*id)).c_str());
    }
    text_open = true;
    const auto open = [id](const CodePage& page) {
      return conversion::DecodeTextStream(page, *id);
    };
    return text.Open(options.code_page, open, settle_error);
  };
  bool usage = false;
  // What the reader appended to `decoded`, through the code page to the output.
  const auto pass = [&](std::string& pass_error) {
    if (!settle(pass_error)) {
      usage = true;
      return false;
    }
    if (!text.Feed(decoded, out, pass_error)) return false;
    if (out.size() < kWriteSize) return true;
    const bool written = output->Write(out, pass_error);
    out.clear();
    return written;
  };
  // A code page name is checked before any input is read.
  if (named && !settle(error)) return RunStatus::kUsageError;
  if (!named && options.code_page && !CodePage::Open(*options.code_page, error)) {
    return RunStatus::kUsageError;
  }
  SourceInputs sources;
  // A refusal of the text an input holds, named by the input.
  const auto read = [&](const std::function<void()>& step, std::string& read_error) {
    decoded.clear();
    try {
      step();
    } catch (const conversion::SourceError& e) {
      read_error = sources.Label() + e.Describe();
      return false;
    }
    return true;
  };
  std::string start_error;
  const auto start = [&](const std::string& label) {
    if (reader.ReadsText() && start_error.empty()) {
      // The text a StartInput finishes comes before the next input's.
      if (read([&] { reader.StartInput(decoded); }, start_error)) {
        sources.Start(label, reader.TextRead());
        pass(start_error);
      }
    }
  };
  const auto feed = [&](std::string_view chunk, std::string& feed_error) {
    if (!start_error.empty()) {
      feed_error = start_error;
      return false;
    }
    return read([&] { reader.Feed(chunk, decoded); }, feed_error) && pass(feed_error);
  };
  try {
    if (!ReadInputs(options.inputs, start, feed, error)) {
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    // An empty input after the one whose end failed reads no chunk.
    if (!start_error.empty()) {
      error = start_error;
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    if (!read([&] { reader.EndInput(decoded); }, error) || !pass(error)) {
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    decoded.clear();
    reader.Finish(decoded);
    if (!settle(error)) return RunStatus::kUsageError;
    if (!text.Feed(decoded, out, error) || !text.Finish(out, error)) return RunStatus::kFailure;
  } catch (const gn::DecodeError& e) {
    const std::optional<gn::NotationId> id = reader.Notation();
    error = (reader.ReadsText() ? sources.Where(e) : DescribePlace(e.Place())) + ": " +
            conversion::DecodeRefusalReason(e, id, "--notation");
    return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

namespace {

// `bytes` as a JSON string. Bytes that are not UTF-8 (and the C1 controls
// and line separators EscapeForLine escapes) stand as the character of the
// same number, and `*exact`, if given, is then false: the string is not the
// bytes, and a "hex" member must give them.
std::string JsonString(std::string_view bytes, bool* exact = nullptr) {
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
        if (exact != nullptr) *exact = false;
      }
    }
  }
  return out + "\"";
}

// Characters of `text`: every byte but one that goes on a UTF-8 sequence.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80 || i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80) ++count;
  }
  return count;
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

RunStatus RunScan(const Options& options, std::string& error, const ScanSink* sink) {
  std::optional<Output> output =
      sink == nullptr ? Output::Open(options.output, error) : std::nullopt;
  if (sink == nullptr && !output) return RunStatus::kFailure;
  const auto write = [&](std::string_view bytes, std::string& write_error) {
    return sink != nullptr ? sink->write(bytes, write_error) : output->Write(bytes, write_error);
  };
  const std::vector<std::string> standard_input{"-"};
  std::string out;
  bool written = true;
  bool all_read = true;
  for (const std::string& input : options.inputs.empty() ? standard_input : options.inputs) {
    const std::string label = input == "-" ? "-" : input;
    gn::Scanner scanner(input == "-" ? std::string_view() : std::string_view(input));
    // A name that JSON cannot hold as it is comes with its bytes too; both
    // are written at the file's first finding (most files have none).
    std::string file_json;
    std::string file_hex;
    gn::SourceText source;
    // `place` is where in a document, or nullptr for a source file.
    const auto report_at = [&](const DocumentPlace* place, const gn::FoundExpression& found) {
      // What an analyst reads (gn::Notable), unless --all; --min-length on top.
      if (!options.all && !gn::Notable(found)) return;
      if (options.min_length > 0 && Characters(found.text) < options.min_length) return;
      const std::string notation(gn::NotationName(found.notation));
      if (options.json) {
        if (file_json.empty()) {
          bool name_exact = true;
          file_json = JsonString(label, &name_exact);
          if (!name_exact) file_hex = ",\"file_hex\":\"" + Hex(label) + "\"";
        }
        out += "{\"file\":" + file_json;
        out += file_hex;
        if (place != nullptr) {
          out += ",\"container\":" +
                 (place->container.empty() ? "null" : JsonString(place->container));
          out += ",\"stream\":" + JsonString(place->stream);
          out += ",\"module\":" + JsonString(place->module);
        }
        out += ",\"line\":" + std::to_string(found.line);
        out += ",\"column\":" + std::to_string(found.column);
        out += ",\"end\":{\"line\":" + std::to_string(found.end_line);
        out += ",\"column\":" + std::to_string(found.end_column);
        out += "}";
        // Bytes of the file: after a UTF-8 mark; none for UTF-16, whose text
        // is not the file's bytes.
        if (place == nullptr && !source.IsUtf16()) {
          const std::size_t mark = source.Encoding() == gn::SourceEncoding::kUtf8 ? 3 : 0;
          out += ",\"offset\":" + std::to_string(found.offset + mark);
          out += ",\"end_offset\":" + std::to_string(found.end + mark);
        }
        out += ",\"notation\":\"";
        out += notation;
        out += "\",\"text\":" + JsonString(found.text);
        out += ",\"hex\":\"" + Hex(found.text);
        out += "\",\"codes\":" + std::to_string(found.codes);
        out += found.cut ? ",\"cut\":true" : ",\"cut\":false";
        if (found.partial) out += ",\"partial\":true";
        out += "}\n";
      } else {
        out += label;
        out += ':';
        if (place != nullptr) {
          if (!place->container.empty()) out += gn::EscapeForLine(place->container) + ":";
          out += gn::EscapeForLine(place->module) + ":";
        }
        out += std::to_string(found.line);
        out += ':';
        out += std::to_string(found.column);
        out += ": ";
        out += notation;
        out += ": \"";
        out += gn::EscapeForLine(found.text);
        out += found.cut ? "\" (cut)\n" : "\"\n";
      }
      if (out.size() >= kWriteSize && written) {
        std::string write_error;
        written = write(out, write_error);
        if (!written) error = write_error;
        out.clear();
      }
    };
    const auto report = [&](const gn::FoundExpression& found) { report_at(nullptr, found); };
    // A file that cannot be read is named as the scan comes to it, after
    // what the files before it gave, and the others are still scanned, as
    // grep does; a failed write ends the run.
    std::string read_error;
    std::string text;
    bool looked = false;    // at the first chunk, for a document's head and sink->skip
    bool skipped = false;   // sink->skip said no
    bool document = false;  // an office document: its modules are scanned
    const auto take = [&](const std::function<void()>& source_step) {
      text.clear();
      try {
        source_step();
      } catch (const gn::NotationError& e) {
        read_error = (input == "-" ? std::string("standard input") : input) + ": " + e.Describe();
        return false;
      }
      scanner.Feed(text, report);
      return true;
    };
    const bool read = CheckInputsAreNotOutput({input}, options.output, read_error) &&
                      ReadInputs(
                          {input}, [](const std::string&) {},
                          [&](std::string_view chunk, std::string& feed_error) {
                            if (!looked) {
                              looked = true;
                              // A document is read as one, from its start.
                              if (input != "-" && IsDocumentHead(input, chunk)) {
                                document = true;
                                return false;
                              }
                              if (sink != nullptr && sink->skip && sink->skip(chunk)) {
                                skipped = true;
                                return false;
                              }
                            }
                            if (!take([&] { source.Feed(chunk, text); })) {
                              feed_error = read_error;
                              return false;
                            }
                            return written;
                          },
                          read_error) &&
                      take([&] { source.Finish(text); });
    if (!written) return RunStatus::kFailure;
    if (skipped) continue;
    // A document's modules are scanned in its place (see document_run.h).
    if (document) {
      const bool modules_read = ScanDocument(
          input,
          [&](const DocumentPlace& place, const gn::FoundExpression& found) {
            report_at(&place, found);
          },
          [&](const std::string& message) {
            if (written && !write(out, error)) written = false;
            out.clear();
            std::fprintf(stderr, "glyphmill-cli: scan: %s\n", message.c_str());
          });
      if (!written) return RunStatus::kFailure;
      all_read = all_read && modules_read;
      continue;
    }
    if (!read) {
      all_read = false;
      if (!write(out, error)) return RunStatus::kFailure;
      out.clear();
      if (sink != nullptr) {
        sink->complain(read_error);
      } else {
        std::fprintf(stderr, "glyphmill-cli: scan: %s\n", read_error.c_str());
      }
      continue;
    }
    scanner.Finish(report);
    if (!written) return RunStatus::kFailure;
  }
  if (!write(out, error) || (sink == nullptr && !output->Commit(error))) return RunStatus::kFailure;
  return all_read ? RunStatus::kSuccess : RunStatus::kFailure;
}

}  // namespace glyphmill::cli
