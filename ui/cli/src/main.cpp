// glyphmill-cli: the conversion core as a command-line filter.
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "convert_stream.h"
#include "document_run.h"
#include "error_text.h"
#include "glyphmill/conversion.h"
#include "notation_run.h"
#include "options.h"
#include "output.h"
#include "scan_run.h"
#include "scan_tree.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
// Notes of a decode shown in full; the rest are counted.
constexpr std::size_t kReportedNotes = 3;

void Complain(const std::string& message) {
  std::fprintf(stderr, "glyphmill-cli: %s\n", message.c_str());
}

// Flushes what was printed to standard output; a failure is reported, also
// one of a write that went past the buffer before the flush (a long --help).
int FlushStandardOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kSuccess;
  Complain(glyphmill::cli::Describe("standard output", errno));
  return kFailure;
}

// encode and decode: the inputs through the conversion into the output.
int RunConversion(const glyphmill::cli::Options& options, glyphmill::cli::Direction direction) {
  using namespace glyphmill::cli;
  std::string error;
  std::optional<TextSide> text_side = TextSide::Open(options.code_page, direction, error);
  if (!text_side) {
    Complain(error);
    return kUsageError;
  }
  if (!CheckInputsAreNotOutput(options.inputs, options.output, error)) {
    Complain(error);
    return kFailure;
  }
  std::optional<Output> output = Output::Open(options.output, error);
  if (!output) {
    Complain(error);
    return kFailure;
  }
  std::optional<glyphmill::DecodeReport> report;
  if (direction == Direction::kDecode && !options.quiet) report.emplace();
  if (!ConvertStream(direction, options.inputs, *text_side, *output, error,
                     report ? &*report : nullptr) ||
      !output->Commit(error)) {
    Complain(error);
    return kFailure;
  }
  // Notes, not errors: the decode did what its rules say, and succeeded.
  if (report) {
    for (const std::string& line :
         report->Lines(kReportedNotes, glyphmill::HintStyle::kCommandLine)) {
      Complain(line);
    }
  }
  return kSuccess;
}

// What a run of the notation library or of the documents ends with: scan
// names each file it could not read as it goes, and fails without another
// word.
int Outcome(glyphmill::cli::RunStatus status, const char* command, const std::string& error) {
  using glyphmill::cli::RunStatus;
  if (status == RunStatus::kSuccess) return kSuccess;
  if (!error.empty()) Complain(std::string(command) + ": " + error);
  return status == RunStatus::kUsageError ? kUsageError : kFailure;
}

// encode and decode: the core's own chr$, or the notation library, as the
// plan says.
int RunCodes(const glyphmill::cli::Options& options, glyphmill::cli::Direction direction) {
  using namespace glyphmill::cli;
  namespace conversion = glyphmill::conversion;
  std::string error;
  const std::string notation = options.notation.value_or("chr$");
  RunStatus status = RunStatus::kUsageError;  // the plan's refusal
  if (direction == Direction::kEncode) {
    const std::optional<conversion::EncodePlan> plan =
        conversion::PlanEncode(notation, options.unit, options.literals, options.width, error);
    if (plan && plan->core) return RunConversion(options, direction);
    if (plan) status = RunNotationEncode(options, *plan, error);
  } else {
    const std::optional<conversion::DecodePlan> plan = conversion::PlanDecode(notation, error);
    if (plan && plan->core) return RunConversion(options, direction);
    if (plan) status = RunNotationDecode(options, *plan, error);
  }
  return Outcome(status, direction == Direction::kEncode ? "encode" : "decode", error);
}

// scan, through the notation library.
int RunScanCommand(const glyphmill::cli::Options& options) {
  using namespace glyphmill::cli;
  std::string error;
  return Outcome(ScansTree(options) ? RunScanTree(options, error) : RunScan(options, error), "scan",
                 error);
}

// macros: the modules of Office documents.
int RunDocumentMacros(const glyphmill::cli::Options& options) {
  using namespace glyphmill::cli;
  std::string error;
  return Outcome(RunMacros(options, error), "macros", error);
}

int Run(int argc, char** argv) {
  using namespace glyphmill::cli;
  InstallSignalHandling();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseArguments(args);
  if (!parsed.options) {
    Complain(parsed.error);
    std::fprintf(stderr, "Try 'glyphmill-cli --help' for more information.\n");
    return kUsageError;
  }
  const Options& options = *parsed.options;
  if (options.action == Action::kHelp) {
    std::fputs(Usage().c_str(), stdout);
    return FlushStandardOutput();
  }
  if (options.action == Action::kVersion) {
    std::printf("glyphmill-cli %s\n", GLYPHMILL_VERSION);
    return FlushStandardOutput();
  }
  switch (options.command) {
    case Command::kEncode:
      return RunCodes(options, Direction::kEncode);
    case Command::kDecode:
      return RunCodes(options, Direction::kDecode);
    case Command::kScan:
      return RunScanCommand(options);
    case Command::kMacros:
      return RunDocumentMacros(options);
  }
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
  } catch (const std::system_error& e) {
    Complain(e.what());
  }
  return kFailure;
}
