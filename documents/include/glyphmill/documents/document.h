#pragma once
// Office documents, told by their bytes: ZIP packages (.docm .xlsm .pptm
// .xlsb, any ZIP with a vbaProject.bin), compound files (.doc .xls .dot, a
// bare vbaProject.bin), and the VBA projects inside them.

#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/documents/vba_project.h"

namespace glyphmill::documents {

enum class DocumentKind { kNone, kZip, kCompoundFile };

// What the first bytes of a file say it is; 8 bytes suffice.
//   "PK\x03\x04..."         -> kZip
//   "\xD0\xCF\x11\xE0..."   -> kCompoundFile
//   "Sub A()..."            -> kNone
DocumentKind DetectDocument(std::string_view head);

struct DocumentProject {
  std::string container;  // the ZIP entry holding the project ("word/vbaProject.bin"), or empty
  VbaProject project;
};

struct DocumentMacros {
  std::vector<DocumentProject> projects;
  // What the reader passed over and the user should know, one sentence
  // each: "a ZIP archive with no VBA project (no other entry is read)".
  std::vector<std::string> notes;
};

// The VBA projects of a whole document. A PowerPoint 97-2003 presentation
// keeps its project as a (zlib-compressed) storage among the records of its
// PowerPoint Document stream: every such storage is read, its container
// given as "PowerPoint Document" (an older project that a later save left
// behind in the stream is read too). Throws DocumentError when the container
// cannot be read, and when the document is encrypted and no macros can be
// read from it ("encrypted document: ..."). The message names the ZIP entry
// where one is at fault, never the file, which the caller names.
DocumentMacros ReadDocumentMacros(std::string_view file, const CodePageDecoder& decode = {});

}  // namespace glyphmill::documents
