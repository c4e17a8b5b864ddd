#pragma once
// The commands that use the notation library: encode and decode with
// --notation (any notation but chr$, which keeps the core's path); scan is
// in scan_run.h.

#include <functional>
#include <string>
#include <string_view>

#include "options.h"
#include "text_side.h"

namespace glyphmill::cli {

enum class RunStatus { kSuccess, kFailure, kUsageError };

// encode or decode of the inputs in options.notation ("auto" when decoding:
// the whole input is read first, and the notation found is named on standard
// error unless options.quiet). `error` says what went wrong otherwise.
RunStatus RunNotationConversion(const Options& options, Direction direction, std::string& error);

}  // namespace glyphmill::cli
