#include "notation_run.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "convert_stream.h"
#include "glyphmill/code_page.h"
#include "glyphmill/conversion.h"
#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"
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

}  // namespace glyphmill::cli
