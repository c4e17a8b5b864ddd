#pragma once
// Office documents on the command line: scan reads the VBA modules inside
// them, and the macros command prints or writes those modules' sources.

#include <functional>
#include <string>
#include <string_view>

#include "glyphmill/notations/scan.h"
#include "notation_run.h"
#include "options.h"

namespace glyphmill::cli {

// Where in a document a finding is.
struct DocumentPlace {
  std::string container;  // the ZIP entry holding the VBA project, or empty
  std::string stream;     // the module's stream: "VBA/NewMacros", "Macros/VBA/NewMacros"
  std::string module;     // the module's name: "NewMacros"
};

// Whether `head`, the first bytes read from the file open at `fd` (up to 8
// are looked at), are a ZIP archive's or a compound file's, and the file a
// regular one: the bytes read from a FIFO or a device would be lost to the
// document's reading. The file is looked at only when its head is a
// document's.
bool IsDocumentHead(int fd, std::string_view head);

// scan of one document: each module's source, decoded from the project's
// code page to UTF-8, is scanned as the file NAME.bas (.cls, .frm) would be,
// and each finding goes to `report` with its place. Messages (a module that
// could not be read, what the document holds that is not read) go to
// `complain` without the program's name: "invoice.docm: word/vbaProject.bin:
// module Class1: no stream 'VBA/Class1'". Returns false when the document,
// or one of its modules, could not be read.
bool ScanDocument(
    const std::string& path,
    const std::function<void(const DocumentPlace&, const notations::FoundExpression&)>& report,
    const std::function<void(const std::string&)>& complain);

// macros FILE...: every module's source as the project stores it, each after
// a header line "==> FILE:CONTAINER:MODULE (NAME.bas) <==" on the output,
// or with options.output written into that folder as NAME.bas, NAME.cls or
// NAME.frm, one file per module. A file that is no document, or cannot be
// read, is named on standard error and the others are still read.
RunStatus RunMacros(const Options& options, std::string& error);

}  // namespace glyphmill::cli
