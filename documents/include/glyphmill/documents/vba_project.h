#pragma once
// VBA projects inside a compound file: a storage holding a VBA storage
// (with its compressed `dir` stream and one stream per module) and a
// PROJECT stream. The `dir` stream names each module, its stream and where
// in that stream the compressed source begins, and the code page of every
// text in the project.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/documents/compound_file.h"
#include "glyphmill/documents/vba_compression.h"

namespace glyphmill::documents {

enum class VbaModuleKind {
  kProcedural,  // a standard module: NewMacros.bas
  kDocument,    // the code behind a document or sheet: ThisDocument.cls
  kClass,       // a class module: Class1.cls
  kForm,        // a user form's code: UserForm1.frm
};

// ".bas", ".cls" or ".frm", the extensions the VBA editor exports with.
std::string_view ModuleExtension(VbaModuleKind kind);

// One module as the `dir` stream describes it, its texts still in the
// project's code page.
struct VbaDirModule {
  std::string name;                     // MODULENAME, code page bytes
  std::string name_utf16;               // MODULENAMEUNICODE, UTF-16LE, may be empty
  std::string stream;                   // MODULESTREAMNAME, code page bytes
  std::string stream_utf16;             // its UTF-16LE form, may be empty
  std::optional<std::uint32_t> offset;  // MODULEOFFSET: where the source begins
  bool procedural = false;              // MODULETYPE 0x0021 (else 0x0022: document, class or form)
};

struct VbaDir {
  std::uint16_t code_page = 1252;  // PROJECTCODEPAGE; 1252 when the stream has none
  std::vector<VbaDirModule> modules;
};

// The records of a decompressed `dir` stream, up to its terminator (or its
// end). Throws DocumentError, naming the record and its offset, when a
// record's length runs past the stream or a fixed-size record has another
// size.
VbaDir ParseVbaDir(std::string_view dir);

// Code page bytes -> UTF-8, for names that the project gives only in its
// code page; nothing when the bytes are not text in it. The front ends pass
// one over their code page conversion.
using CodePageDecoder =
    std::function<std::optional<std::string>(std::uint16_t code_page, std::string_view bytes)>;

struct VbaModule {
  std::string name;    // UTF-8: the Unicode name, or the code page name decoded
  std::string stream;  // its stream's path in the compound file: "Macros/VBA/NewMacros"
  VbaModuleKind kind = VbaModuleKind::kProcedural;
  std::string source;  // its source, byte for byte as stored (code page bytes, CR LF)
  std::string error;   // why the source could not be read; source is then empty
};

struct VbaProject {
  std::string storage;  // the storage holding VBA and PROJECT: "Macros", "" for the root
  std::uint16_t code_page = 1252;
  std::vector<VbaModule> modules;
};

// Every VBA project of `file`: each storage (the root included) that holds
// a VBA storage with a `dir` stream. A module whose stream is missing or
// whose source cannot be decompressed carries its error and the others are
// still read; a `dir` stream that cannot be read throws DocumentError.
// Names only in the code page that are not ASCII go through `decode`, and
// stand as \xNN escapes where it gives nothing.
// All sources together hold at most `budget` bytes (streams may share their
// sectors, so many modules can name one large source): a module past it
// carries an error.
std::vector<VbaProject> ReadVbaProjects(const CompoundFile& file,
                                        const CodePageDecoder& decode = {},
                                        std::size_t budget = kMaxDecompressed);

}  // namespace glyphmill::documents
