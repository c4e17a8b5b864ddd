#pragma once
// The commands that use the notation library: encode and decode with
// --notation (any notation but chr$, which keeps the core's path), and scan.

#include <functional>
#include <string>
#include <string_view>

#include "glyphmill/conversion.h"
#include "options.h"
#include "text_side.h"

namespace glyphmill::cli {

enum class RunStatus { kSuccess, kFailure, kUsageError };

// encode or decode of the inputs as `plan` says, when it is not the core's
// own path (auto when decoding: the notation found is named on standard
// error unless options.quiet). `error` says what went wrong otherwise.
RunStatus RunNotationEncode(const Options& options, const conversion::EncodePlan& plan,
                            std::string& error);
RunStatus RunNotationDecode(const Options& options, const conversion::DecodePlan& plan,
                            std::string& error);

// scan: every code expression of every input, one line each (or one JSON
// object each with options.json) on the output. An input that cannot be read
// is named on standard error as the scan reaches it and the others are still
// scanned; the run then fails with `error` empty.
//
// With a `sink`, the findings go to sink->write and the messages about
// inputs to sink->complain (without the "glyphmill-cli: scan: " prefix)
// instead of the output and standard error: a run of many files at once
// gathers each file's in its place.
struct ScanSink {
  std::function<bool(std::string_view bytes, std::string& error)> write;
  std::function<void(const std::string& message)> complain;
  // If set, sees an input's first chunk read; true passes over the input
  // without a word (a binary file).
  std::function<bool(std::string_view first_chunk)> skip;
};
RunStatus RunScan(const Options& options, std::string& error, const ScanSink* sink = nullptr);

}  // namespace glyphmill::cli
