#include "convert_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "chunk_converter.h"
#include "error_text.h"
#include "glyphmill/decode_codes.h"

namespace glyphmill::cli {
namespace {

constexpr std::size_t kChunkSize = std::size_t{32} * 1024;
// Output is collected up to this size before it is written: decoding shrinks
// a chunk to a fifth, and small writes cost more in the kernel than the
// conversion itself.
constexpr std::size_t kWriteSize = std::size_t{64} * 1024;

}  // namespace

bool ReadInputs(const std::vector<std::string>& inputs,
                const std::function<void(const std::string& label)>& start,
                const std::function<bool(std::string_view chunk, std::string& error)>& feed,
                std::string& error) {
  const std::vector<std::string> standard_input{"-"};
  const std::vector<std::string>& names = inputs.empty() ? standard_input : inputs;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
  for (const std::string& name : names) {
    const bool is_stdin = name == "-";
    const std::string label = is_stdin ? "standard input" : name;
    const int fd = is_stdin ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = Describe(label, errno);
      return false;
    }
    start(label);
    bool ok = true;
    for (;;) {
      const ssize_t got = read(fd, buffer.get(), kChunkSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        error = Describe(label, errno);
        ok = false;
        break;
      }
      if (got == 0) break;
      if (!feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)), error)) {
        ok = false;
        break;
      }
    }
    if (!is_stdin) close(fd);
    if (!ok) return false;
  }
  return true;
}

bool CheckInputsAreNotOutput(const std::vector<std::string>& inputs,
                             const std::optional<std::string>& output, std::string& error) {
  struct stat written {};
  if (output || fstat(STDOUT_FILENO, &written) != 0 || !S_ISREG(written.st_mode)) return true;
  const std::vector<std::string> standard_input{"-"};
  for (const std::string& name : inputs.empty() ? standard_input : inputs) {
    const bool is_stdin = name == "-";
    struct stat read {};
    if ((is_stdin ? fstat(STDIN_FILENO, &read) : stat(name.c_str(), &read)) != 0) continue;
    if (read.st_dev != written.st_dev || read.st_ino != written.st_ino) continue;
    // A file read from its start, or standard input from where it stands;
    // nothing left to read (f > f has emptied it) reads nothing back.
    const off_t position = is_stdin ? lseek(STDIN_FILENO, 0, SEEK_CUR) : 0;
    if (position >= 0 && position >= read.st_size) continue;
    error = (is_stdin ? std::string("standard input") : name) + ": input file is output file";
    return false;
  }
  return true;
}

namespace {

// Encodes the bytes as they are straight into a buffer that nothing fills
// first; `direct` counts the output bytes at its start.
bool EncodeDirectly(ChunkConverter& converter, const std::vector<std::string>& inputs,
                    TextSide& text_side, Output& output, std::string& error, DecodeReport* report) {
  const auto out =
      std::make_unique_for_overwrite<char[]>(kWriteSize + TextEncoder::MaxOutput(kChunkSize));
  std::size_t direct = 0;
  const bool read = ReadInputs(
      inputs, [&text_side](const std::string& label) { text_side.StartInput(label); },
      [&](std::string_view chunk, std::string& feed_error) {
        direct = static_cast<std::size_t>(converter.EncodeDirectly(chunk, out.get() + direct) -
                                          out.get());
        if (report != nullptr) report->Feed(chunk);
        if (direct >= kWriteSize) {
          if (!output.Write(std::string_view(out.get(), direct), feed_error)) return false;
          direct = 0;
        }
        return true;
      },
      error);
  if (!read) return false;
  if (report != nullptr) report->Finish();
  direct = static_cast<std::size_t>(converter.FinishDirectly(out.get() + direct) - out.get());
  return output.Write(std::string_view(out.get(), direct), error);
}

}  // namespace

bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, TextSide& text_side,
                   Output& output, std::string& error, DecodeReport* report) {
  // A decode's report reads the notation as the decoder; an encode's reads
  // the input beside it.
  DecodeReport* const decoding_report = direction == Direction::kDecode ? report : nullptr;
  if (decoding_report != nullptr) report = nullptr;
  ChunkConverter converter(direction, text_side, decoding_report);
  if (converter.EncodesDirectly()) {
    return EncodeDirectly(converter, inputs, text_side, output, error, report);
  }
  std::string out;
  out.reserve(kWriteSize + (direction == Direction::kEncode ? TextEncoder::MaxOutput(kChunkSize)
                                                            : CodeDecoder::MaxOutput(kChunkSize)));
  const bool read = ReadInputs(
      inputs, [&text_side](const std::string& label) { text_side.StartInput(label); },
      [&](std::string_view chunk, std::string& feed_error) {
        if (!converter.Feed(chunk, out, feed_error)) return false;
        if (report != nullptr) report->Feed(chunk);
        if (out.size() >= kWriteSize) {
          if (!output.Write(out, feed_error)) return false;
          out.clear();
        }
        return true;
      },
      error);
  if (!read) return false;
  if (report != nullptr) report->Finish();
  return converter.Finish(out, error) && output.Write(out, error);
}

bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, Output& output,
                   std::string& error) {
  std::optional<TextSide> bytes_as_they_are = TextSide::Open(std::nullopt, direction, error);
  return ConvertStream(direction, inputs, *bytes_as_they_are, output, error);
}

}  // namespace glyphmill::cli
