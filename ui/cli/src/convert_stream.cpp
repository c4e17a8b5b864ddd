#include "convert_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

namespace glyphmill::cli {
namespace {

constexpr std::size_t kChunkSize = 32 * 1024;

// One converter interface over the two streaming directions.
class Converter {
 public:
  explicit Converter(Direction direction) : direction_(direction) {}
  void Feed(std::string_view chunk, std::string& out) {
    if (direction_ == Direction::kEncode) {
      encoder_.Feed(chunk, out);
    } else {
      decoder_.Feed(chunk, out);
    }
  }
  void Finish(std::string& out) {
    if (direction_ == Direction::kEncode) {
      encoder_.Finish(out);
    } else {
      decoder_.Finish(out);
    }
  }

 private:
  Direction direction_;
  TextEncoder encoder_;
  CodeDecoder decoder_;
};

std::string Describe(const std::string& name, int error_number) {
  return name + ": " + std::strerror(error_number);
}

}  // namespace

bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, Output& output,
                   std::string& error) {
  const std::vector<std::string> standard_input{"-"};
  const std::vector<std::string>& names = inputs.empty() ? standard_input : inputs;

  Converter converter(direction);
  const auto buffer = std::make_unique<char[]>(kChunkSize);
  std::string out;
  out.reserve(direction == Direction::kEncode ? 5 * kChunkSize + 8
                                              : CodeDecoder::MaxOutput(kChunkSize));

  for (const std::string& name : names) {
    const bool is_stdin = name == "-";
    const std::string label = is_stdin ? "standard input" : name;
    const int fd = is_stdin ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = Describe(label, errno);
      return false;
    }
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
      out.clear();
      converter.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)), out);
      if (!output.Write(out, error)) {
        ok = false;
        break;
      }
    }
    if (!is_stdin) close(fd);
    if (!ok) return false;
  }
  out.clear();
  converter.Finish(out);
  return output.Write(out, error);
}

}  // namespace glyphmill::cli
