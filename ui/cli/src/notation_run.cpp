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
#include "glyphmill/decode_codes.h"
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

// The inputs of a notation reader as the text their files hold: each file
// through its own SourceText (a UTF-8 mark dropped, UTF-16 made UTF-8). A
// refusal's place in all that text is told as the file's own line and
// column (a mark takes none, and UTF-16 holds the same characters). The
// reader places its refusals itself: the text is counted here only where
// several inputs make one text, to know where each one starts.
class SourceInputs {
 public:
  explicit SourceInputs(bool several) : several_(several) {}

  // Ends the input before (which may append its last text) and starts the
  // next one.
  bool Start(const std::string& label, std::string& text, std::string& error) {
    if (!Finish(text, error)) return false;
    inputs_.push_back({label, counter_.Bytes(), counter_.Place()});
    source_.emplace();
    return true;
  }
  bool Feed(std::string_view chunk, std::string& text, std::string& error) {
    const std::size_t before = text.size();
    try {
      source_->Feed(chunk, text);
    } catch (const gn::NotationError& e) {
      error = Label() + e.Describe();
      return false;
    }
    if (several_) counter_.Advance(std::string_view(text).substr(before));
    return true;
  }
  bool Finish(std::string& text, std::string& error) {
    if (!source_) return true;
    const std::size_t before = text.size();
    try {
      source_->Finish(text);
    } catch (const gn::NotationError& e) {
      error = Label() + e.Describe();
      return false;
    }
    if (several_) counter_.Advance(std::string_view(text).substr(before));
    source_.reset();
    return true;
  }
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
  std::string Label() const { return inputs_.back().label + ": "; }
  // A place in all the text as the place in the input's own text.
  static TextPlace Relative(const Input& input, TextPlace place) {
    if (place.line == input.start.line) return {1, place.column - input.start.column + 1};
    return {place.line - input.start.line + 1, place.column};
  }

  bool several_;
  std::optional<gn::SourceText> source_;
  std::vector<Input> inputs_;
  PlaceCounter counter_;  // over all the text, with several inputs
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
  if (!CheckInputsAreNotOutput(options.inputs, options.output, error)) return RunStatus::kFailure;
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
  explicit AnyDecoder(std::optional<gn::NotationId> id) : named_id_(id) {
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
  std::optional<gn::NotationId> Notation() const {
    return named_id_ ? named_id_ : automatic_->Notation();
  }

 private:
  std::optional<gn::NotationId> named_id_;
  std::optional<gn::Decoder> named_;
  std::optional<gn::AutoDecoder> automatic_;
};

RunStatus Decode(const Options& options, std::optional<gn::NotationId> named, std::string& error) {
  if (!CheckInputsAreNotOutput(options.inputs, options.output, error)) return RunStatus::kFailure;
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
    const std::optional<gn::NotationId> id = decoder.Notation();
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
  // A named chr$ reads the bytes as they are, a mark too; the other readers,
  // and auto, read the text the files hold.
  const bool as_text = named != gn::NotationId::kChrDollar;
  SourceInputs sources(options.inputs.size() > 1);
  std::string source_text;
  std::string start_error;
  const auto start = [&](const std::string& label) {
    if (as_text && start_error.empty()) {
      source_text.clear();
      // The text a Start finishes comes before the next input's.
      if (sources.Start(label, source_text, start_error) && !source_text.empty()) {
        feed(source_text, start_error);
      }
    }
  };
  const auto feed_source = [&](std::string_view chunk, std::string& feed_error) {
    if (!start_error.empty()) {
      feed_error = start_error;
      return false;
    }
    if (!as_text) return feed(chunk, feed_error);
    source_text.clear();
    return sources.Feed(chunk, source_text, feed_error) && feed(source_text, feed_error);
  };
  try {
    if (!ReadInputs(options.inputs, start, feed_source, error)) {
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    // An empty input after the one whose end failed reads no chunk.
    if (!start_error.empty()) {
      error = start_error;
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    source_text.clear();
    if (as_text && (!sources.Finish(source_text, error) || !feed(source_text, error))) {
      return usage ? RunStatus::kUsageError : RunStatus::kFailure;
    }
    decoded.clear();
    decoder.Finish(decoded);
    if (!settle(error)) return RunStatus::kUsageError;
    if (!text.Feed(decoded, out, error) || !text.Finish(out, error)) return RunStatus::kFailure;
  } catch (const gn::DecodeError& e) {
    const std::optional<gn::NotationId> id = decoder.Notation();
    error = (as_text ? sources.Where(e) : DescribePlace(e.Place())) + ": " +
            gn::RefusalReason(e, id) +
            (id ? "" : std::string("; name one with --notation (") + gn::NotationNameList() + ")");
    return RunStatus::kFailure;
  }
  return output->Write(out, error) && output->Commit(error) ? RunStatus::kSuccess
                                                            : RunStatus::kFailure;
}

}  // namespace

RunStatus RunNotationConversion(const Options& options, Direction direction, std::string& error) {
  const std::string name = options.notation.value_or("chr$");
  const bool automatic = direction == Direction::kDecode && name == "auto";
  const std::optional<gn::NotationId> id = gn::FindNotation(name);
  if (!id && !automatic) {
    error = "unknown notation '" + name + "' (" + gn::NotationNameList() +
            (direction == Direction::kDecode ? ", or auto)" : ")");
    return RunStatus::kUsageError;
  }
  return direction == Direction::kEncode ? Encode(options, *id, error) : Decode(options, id, error);
}

}  // namespace glyphmill::cli
