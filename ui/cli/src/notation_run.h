#pragma once
// The commands that use the notation library: encode and decode with
// --notation (any notation but chr$, which keeps the core's path), and scan.

#include <string>

#include "options.h"
#include "text_side.h"

namespace glyphmill::cli {

enum class RunStatus { kSuccess, kFailure, kUsageError };

// encode or decode of the inputs in options.notation ("auto" when decoding:
// the whole input is read first, and the notation found is named on standard
// error unless options.quiet). `error` says what went wrong otherwise.
RunStatus RunNotationConversion(const Options& options, Direction direction, std::string& error);

// scan: every code expression of every input, one line each (or one JSON
// object each with options.json) on the output. An input that cannot be read
// is named on standard error as the scan reaches it and the others are still
// scanned; the run then fails with `error` empty.
RunStatus RunScan(const Options& options, std::string& error);

}  // namespace glyphmill::cli
