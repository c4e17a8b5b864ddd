// glyphmill-cli's argument parsing and its input and output handling.
//
// Arguments: the input up to the first two zero bytes, split at zero bytes,
// goes to ParseArguments. Properties: a failure always has a message; a
// success names its inputs and output only from the arguments given.
//
// Input and output: the rest of the input, cut in two, is written to two
// files that ConvertStream reads one after the other into a file replaced
// through Output. Properties: the output file holds exactly what the
// whole-buffer function gives for the concatenation; when a missing input is
// named in between, the run fails with a message naming it and the previous
// output file is intact; no temporary file is left behind either way.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "convert_stream.h"
#include "fuzz_check.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"
#include "options.h"
#include "output.h"

namespace {

namespace fs = std::filesystem;
using glyphmill::cli::Direction;

// A folder of the run's own, removed when the process exits.
class WorkFolderOfTheRun {
 public:
  WorkFolderOfTheRun() {
    // In memory where there is such a folder: Output syncs every file it
    // commits, which on a disk would cost far more than the run itself.
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    std::string pattern = (base / "glyphmill-cli-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  WorkFolderOfTheRun(const WorkFolderOfTheRun&) = delete;
  WorkFolderOfTheRun& operator=(const WorkFolderOfTheRun&) = delete;
  ~WorkFolderOfTheRun() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& WorkFolder() {
  static const WorkFolderOfTheRun folder;
  return folder.Path();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckArguments(std::string_view encoded) {
  std::vector<std::string> args;
  std::size_t start = 0;
  for (;;) {
    const std::size_t zero = encoded.find('\0', start);
    args.emplace_back(encoded.substr(start, zero == std::string_view::npos ? zero : zero - start));
    if (zero == std::string_view::npos) break;
    start = zero + 1;
  }
  const glyphmill::cli::ParseResult parsed = glyphmill::cli::ParseArguments(args);
  if (!parsed.options) {
    FUZZ_CHECK(!parsed.error.empty());
    return;
  }
  const glyphmill::cli::Options& options = *parsed.options;
  if (options.action != glyphmill::cli::Action::kRun) return;
  const char* word = "scan";
  switch (options.command) {
    case glyphmill::cli::Command::kEncode:
      word = "encode";
      break;
    case glyphmill::cli::Command::kDecode:
      word = "decode";
      break;
    case glyphmill::cli::Command::kScan:
      word = "scan";
      break;
    case glyphmill::cli::Command::kMacros:
      word = "macros";
      break;
  }
  FUZZ_CHECK(std::find(args.begin(), args.end(), word) != args.end());
  // The inputs appear in the arguments, in order.
  auto next = args.begin();
  for (const std::string& input : options.inputs) {
    next = std::find(next, args.end(), input);
    FUZZ_CHECK(next != args.end());
    ++next;
  }
  if (options.output) {
    FUZZ_CHECK(!options.output->empty());
    // The whole word after -o or --output, or the end of an option word
    // (-oFILE, --output=FILE, --out=FILE).
    const std::string& name = *options.output;
    const bool given = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
      return arg == name || (arg.size() > name.size() && arg[0] == '-' &&
                             arg.compare(arg.size() - name.size(), name.size(), name) == 0);
    });
    FUZZ_CHECK(given);
  }
}

void CheckConversion(Direction direction, std::string_view first, std::string_view second,
                     bool missing_between) {
  const fs::path& folder = WorkFolder();
  const fs::path in1 = folder / "in1", in2 = folder / "in2", out = folder / "out";
  WriteFile(in1, first);
  WriteFile(in2, second);
  const std::string previous = "previous output";
  WriteFile(out, previous);

  std::vector<std::string> inputs{in1.string()};
  const std::string missing = (folder / "missing").string();
  if (missing_between) inputs.push_back(missing);
  inputs.push_back(in2.string());

  std::string error;
  bool ok = false;
  {
    std::optional<glyphmill::cli::Output> output =
        glyphmill::cli::Output::Open(out.string(), error);
    FUZZ_CHECK(output.has_value());
    ok = glyphmill::cli::ConvertStream(direction, inputs, *output, error) && output->Commit(error);
  }
  const std::string all = std::string(first) + std::string(second);
  if (missing_between) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(error.find(missing) != std::string::npos);
    FUZZ_CHECK(ReadFile(out) == previous);
  } else {
    FUZZ_CHECK(ok);
    const std::string expected =
        direction == Direction::kEncode ? glyphmill::EncodeText(all) : glyphmill::DecodeCodes(all);
    FUZZ_CHECK(ReadFile(out) == expected);
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  FUZZ_CHECK(entries == 3);  // in1, in2, out: no temporary file left
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t end_of_args = all.find(std::string_view("\0\0", 2));
  if (end_of_args == std::string_view::npos) {
    CheckArguments(all);
    return 0;
  }
  CheckArguments(all.substr(0, end_of_args));
  std::string_view rest = all.substr(end_of_args + 2);
  if (rest.empty()) return 0;
  const auto control = static_cast<unsigned char>(rest[0]);
  rest.remove_prefix(1);
  const std::size_t cut = rest.empty() ? 0 : control % (rest.size() + 1);
  CheckConversion((control & 1) ? Direction::kDecode : Direction::kEncode, rest.substr(0, cut),
                  rest.substr(cut), (control & 2) != 0);
  return 0;
}
