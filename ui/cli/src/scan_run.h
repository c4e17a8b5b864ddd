#pragma once
// scan: the code expressions of input files, one line each (or one JSON
// object each with --json), file after file; FileScan reads one file, for
// the run here and for scan_tree's threads.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document_run.h"
#include "glyphmill/notations/scan.h"
#include "glyphmill/notations/source_text.h"
#include "notation_run.h"
#include "options.h"

namespace glyphmill::cli {

// scan: every code expression of every input on the output. An input that
// cannot be read is named on standard error as the scan reaches it and the
// others are still scanned; the run then fails with `error` empty.
RunStatus RunScan(const Options& options, std::string& error);

// Where one file's findings and messages go.
class ScanTarget {
 public:
  virtual ~ScanTarget() = default;
  // False stops the run: a write failed.
  virtual bool Write(std::string_view bytes) = 0;
  // A message about the input without the program's name: "a.js: Permission denied".
  virtual void Complain(const std::string& message) = 0;
};

// Reads and scans one input after another, reusing its buffers: one read
// into a buffer of kReadSize bytes holds most source files whole, and the
// bytes are scanned where they were read. Findings gather in a buffer that
// goes to the target once it holds kWriteSize bytes, before each message,
// and at Flush. Not for use on two threads at once.
class FileScan {
 public:
  static constexpr std::size_t kReadSize = std::size_t{64} * 1024;
  static constexpr std::size_t kWriteSize = std::size_t{64} * 1024;

  // `walking` (scan -r): binary files (LooksBinary of their first bytes)
  // and the regular file that standard output writes are passed over
  // without a word, as grep -r -I passes over them. Otherwise that file is
  // refused as cat refuses it ("f: input file is output file") while it
  // has bytes to read; an -o FILE is never read back, so never refused.
  FileScan(const Options& options, bool walking);

  enum class Result {
    kRead,     // scanned, passed over, or a document whose modules were all read
    kFailed,   // named through the target: it, or part of it, could not be read
    kStopped,  // a write failed: the run ends
  };
  // `input` is a file's path or "-" for standard input, opened as
  // input.c_str() + name_at in the folder open at `folder` (AT_FDCWD: as
  // it is). A document (ZIP or compound file) has its VBA modules scanned
  // in its place.
  Result Scan(const std::string& input, ScanTarget& target, int folder = -100,
              std::size_t name_at = 0);
  // Gives the target what the findings left in the buffer; false when the
  // write failed.
  bool Flush(ScanTarget& target);

 private:
  void Report(const DocumentPlace* place, const notations::FoundExpression& found);
  // Whether the file open at `fd` (or that `path` names, when fd < 0) is
  // the one standard output writes.
  bool IsOutput(int fd, const std::string& path) const;
  // Flushes, then gives the target `message`.
  void Complain(ScanTarget& target, const std::string& message);

  const Options& options_;
  const bool walking_;
  // Standard output's file, when it writes a regular file.
  std::optional<std::pair<dev_t, ino_t>> output_;
  std::unique_ptr<char[]> buffer_;  // kReadSize bytes, allocated at the first read
  std::string spare_;               // a chunk's text where it is not the chunk's bytes
  std::string out_;                 // findings not yet written
  bool written_ = true;             // false once a write failed
  ScanTarget* target_ = nullptr;    // during Scan
  // The file under way, for Report: its name as JSON at its first finding.
  const std::string* label_ = nullptr;
  const notations::SourceText* source_ = nullptr;
  std::string file_json_;
  std::string file_hex_;
};

}  // namespace glyphmill::cli
