#pragma once
// The commands that use the notation library: encode and decode with
// --notation (any notation but chr$, which keeps the core's path); scan is
// in scan_run.h.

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

}  // namespace glyphmill::cli
