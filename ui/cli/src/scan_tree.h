#pragma once
// scan over many files at once: with -r the FILEs that are folders are
// walked (TreeWalk), and with -j N (one per core by default with -r) N files
// are scanned at the same time; the output is the same as one file after
// another would give (OrderedJobs).

#include <string>

#include "notation_run.h"
#include "options.h"

namespace glyphmill::cli {

// Whether `options` asks for this rather than RunScan's one file at a time.
bool ScansTree(const Options& options);

// As RunScan: a file or folder that cannot be read is named on standard
// error in its place among the output, the others are still scanned, and
// the run then fails with `error` empty.
RunStatus RunScanTree(const Options& options, std::string& error);

}  // namespace glyphmill::cli
