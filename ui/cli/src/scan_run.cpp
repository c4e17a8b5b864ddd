#include "scan_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "error_text.h"
#include "glyphmill/documents/document.h"
#include "glyphmill/notations/notation.h"
#include "output.h"
#include "tree_walk.h"

namespace glyphmill::cli {
namespace {

namespace gn = glyphmill::notations;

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

// Standard output's file, when it writes a regular file.
std::optional<std::pair<dev_t, ino_t>> OutputFile(const Options& options) {
  struct stat written {};
  if (options.output || fstat(STDOUT_FILENO, &written) != 0 || !S_ISREG(written.st_mode)) {
    return std::nullopt;
  }
  return std::pair{written.st_dev, written.st_ino};
}

// Closes a file opened for one input, not standard input.
class InputFd {
 public:
  explicit InputFd(int fd) : fd_(fd) {}
  InputFd(const InputFd&) = delete;
  InputFd& operator=(const InputFd&) = delete;
  ~InputFd() {
    if (fd_ > STDIN_FILENO) close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The sequential run's target: the output, and standard error.
class RunTarget final : public ScanTarget {
 public:
  RunTarget(Output& output, std::string& error) : output_(output), error_(error) {}
  bool Write(std::string_view bytes) override { return output_.Write(bytes, error_); }
  void Complain(const std::string& message) override {
    std::fprintf(stderr, "glyphmill-cli: scan: %s\n", message.c_str());
  }

 private:
  Output& output_;
  std::string& error_;
};

}  // namespace

FileScan::FileScan(const Options& options, bool walking)
    : options_(options), walking_(walking), output_(OutputFile(options)) {}

bool FileScan::IsOutput(int fd, const std::string& path) const {
  struct stat read {};
  if (!output_ || (fd >= 0 ? fstat(fd, &read) : stat(path.c_str(), &read)) != 0) return false;
  return read.st_dev == output_->first && read.st_ino == output_->second;
}

bool FileScan::Flush(ScanTarget& target) {
  if (written_ && !out_.empty()) written_ = target.Write(out_);
  out_.clear();
  return written_;
}

void FileScan::Complain(ScanTarget& target, const std::string& message) {
  if (Flush(target)) target.Complain(message);
}

void FileScan::Report(const DocumentPlace* place, const gn::FoundExpression& found) {
  // What an analyst reads (gn::Notable), unless --all; --min-length on top.
  if (!options_.all && !gn::Notable(found)) return;
  if (options_.min_length > 0 && Characters(found.text) < options_.min_length) return;
  const std::string& label = *label_;
  std::string& out = out_;
  const std::string_view notation = gn::NotationName(found.notation);
  if (options_.json) {
    // A name that JSON cannot hold as it is comes with its bytes too; both
    // are written at the file's first finding (most files have none).
    if (file_json_.empty()) {
      bool name_exact = true;
      file_json_ = JsonString(label, &name_exact);
      if (!name_exact) file_hex_ = ",\"file_hex\":\"" + Hex(label) + "\"";
    }
    out += "{\"file\":" + file_json_;
    out += file_hex_;
    if (place != nullptr) {
      out += ",\"container\":" + (place->container.empty() ? "null" : JsonString(place->container));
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
    if (place == nullptr && !source_->IsUtf16()) {
      const std::size_t mark = source_->Encoding() == gn::SourceEncoding::kUtf8 ? 3 : 0;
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
  if (out.size() >= kWriteSize) Flush(*target_);
}

static_assert(AT_FDCWD == -100, "FileScan::Scan's default folder is AT_FDCWD");

FileScan::Result FileScan::Scan(const std::string& input, ScanTarget& target, int folder,
                                std::size_t name_at) {
  const bool is_stdin = input == "-";
  // The input's name in messages (made only for one).
  const auto label = [&] { return is_stdin ? std::string("standard input") : input; };
  target_ = &target;
  label_ = &input;
  file_json_.clear();
  file_hex_.clear();
  // A file that cannot be read is named as the scan comes to it, after
  // what the files before it gave, and the others are still scanned, as
  // grep does; a failed write ends the run.
  const auto fail = [&](const std::string& message) {
    Complain(target, message);
    return written_ ? Result::kFailed : Result::kStopped;
  };
  // Standard output's own file: passed over in a walk (scan -r . > f),
  // refused otherwise while there is anything to read back (cat's rule: a
  // file from its start, standard input from where it stands).
  const auto output_refused = [&](int fd) {
    if (!output_ || !IsOutput(fd, input)) return std::optional<Result>();
    if (walking_ && !is_stdin) return std::optional<Result>(Result::kRead);
    struct stat read {};
    const off_t position = is_stdin ? lseek(STDIN_FILENO, 0, SEEK_CUR) : 0;
    if ((fd >= 0 ? fstat(fd, &read) : stat(input.c_str(), &read)) != 0 ||
        (position >= 0 && position >= read.st_size)) {
      return std::optional<Result>();
    }
    return std::optional<Result>(fail(label() + ": input file is output file"));
  };
  const InputFd fd(is_stdin ? STDIN_FILENO
                            : openat(folder, input.c_str() + name_at, O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int open_error = errno;
    if (const std::optional<Result> refused = output_refused(-1)) return *refused;
    return fail(Describe(label(), open_error));
  }
  if (const std::optional<Result> refused = output_refused(fd.Get())) return *refused;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReadSize);
  gn::Scanner scanner(is_stdin ? std::string_view() : std::string_view(input));
  gn::SourceText source;
  source_ = &source;
  const gn::Scanner::Report report = [this](const gn::FoundExpression& found) {
    Report(nullptr, found);
  };
  const auto refused_text = [&](const gn::NotationError& e) {
    return fail(label() + ": " + e.Describe());
  };
  bool first = true;
  for (;;) {
    const ssize_t got = read(fd.Get(), buffer_.get(), kReadSize);
    if (got < 0) {
      const int read_error = errno;
      if (read_error == EINTR) continue;
      return fail(Describe(label(), read_error));
    }
    if (got == 0) break;
    const std::string_view chunk(buffer_.get(), static_cast<std::size_t>(got));
    if (first) {
      first = false;
      // A document is read as one, from its start (see document_run.h).
      if (!is_stdin && IsDocumentHead(fd.Get(), chunk)) {
        const bool modules_read = ScanDocument(
            input,
            [&](const DocumentPlace& place, const gn::FoundExpression& found) {
              Report(&place, found);
            },
            [&](const std::string& message) { Complain(target, message); });
        if (!written_) return Result::kStopped;
        return modules_read ? Result::kRead : Result::kFailed;
      }
      if (walking_ && !is_stdin && LooksBinary(chunk)) return Result::kRead;
    }
    std::string_view text;
    try {
      text = source.Text(chunk, spare_);
    } catch (const gn::NotationError& e) {
      return refused_text(e);
    }
    scanner.Feed(text, report);
    if (!written_) return Result::kStopped;
  }
  try {
    spare_.clear();
    source.Finish(spare_);
  } catch (const gn::NotationError& e) {
    return refused_text(e);
  }
  scanner.Feed(spare_, report);
  scanner.Finish(report);
  return written_ ? Result::kRead : Result::kStopped;
}

RunStatus RunScan(const Options& options, std::string& error) {
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) return RunStatus::kFailure;
  RunTarget target(*output, error);
  FileScan scan(options, false);
  const std::vector<std::string> standard_input{"-"};
  bool all_read = true;
  for (const std::string& input : options.inputs.empty() ? standard_input : options.inputs) {
    const FileScan::Result result = scan.Scan(input, target);
    if (result == FileScan::Result::kStopped) return RunStatus::kFailure;
    if (result == FileScan::Result::kFailed) all_read = false;
  }
  if (!scan.Flush(target) || !output->Commit(error)) return RunStatus::kFailure;
  return all_read ? RunStatus::kSuccess : RunStatus::kFailure;
}

}  // namespace glyphmill::cli
