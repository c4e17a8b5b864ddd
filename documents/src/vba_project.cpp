/*
 * Finds the VBA projects in a compound file and returns their modules with source text.
 * ReadVbaProjects looks for streams whose path ends in VBA/dir, decompresses each and has
 * ParseVbaDir turn its records into module descriptions, which name the stream and offset where a
 * module's compressed source begins. The PROJECT stream serves to tell forms and documents from
 * classes. A broken dir stream throws DocumentError, while a module that cannot be read stays in
 * the list with its error set.
 */
#include "glyphmill/documents/vba_project.h"

#include <cctype>
#include <cstdio>

#include "bytes.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/vba_compression.h"

namespace glyphmill::documents {

namespace {

using detail::U16;
using detail::U32;

// Record ids of the dir stream. ParseVbaDir steps over ids it does not know by their stated
// length.
constexpr std::uint16_t kCodePage = 0x0003;
constexpr std::uint16_t kVersion = 0x0009;  // its length says 4, 6 bytes follow
constexpr std::uint16_t kTerminator = 0x0010;
constexpr std::uint16_t kModuleName = 0x0019;
constexpr std::uint16_t kModuleNameUnicode = 0x0047;
constexpr std::uint16_t kStreamName = 0x001A;
constexpr std::uint16_t kStreamNameUnicode = 0x0032;
constexpr std::uint16_t kModuleOffset = 0x0031;
constexpr std::uint16_t kProcedural = 0x0021;
constexpr std::uint16_t kModuleTerminator = 0x002B;

// The text takes 7 bytes with its NUL: "0x" and four digits.
std::string Hex4(std::uint16_t id) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%04X", id);
  return buffer;
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Keeps ASCII and writes other bytes as hex, so byte 0xE9 becomes \xe9.
std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// Tries the sources from surest to weakest: the UTF-16 form, plain ASCII bytes, the caller's
// decoder, then hex escapes. The decoder may be unset or may decline, so the last step is what
// guarantees a printable form for non-ASCII bytes.
std::string Name(std::string_view utf16, std::string_view bytes, std::uint16_t code_page,
                 const CodePageDecoder& decode) {
  if (!utf16.empty()) return detail::Utf16ToUtf8(utf16);
  if (IsAscii(bytes)) return std::string(bytes);
  if (decode) {
    if (std::optional<std::string> text = decode(code_page, bytes)) return *text;
  }
  return Escaped(bytes);
}

// The lines "BaseClass=UserForm1" and "Document=ThisDocument/&H00000000"
// of a PROJECT stream: which modules are forms and which documents.
bool Listed(std::string_view project, std::string_view key, std::string_view name) {
  std::size_t at = 0;
  while (at < project.size()) {
    std::size_t end = project.find('\n', at);
    if (end == std::string_view::npos) end = project.size();
    std::string_view line = project.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The size test keeps line[key.size()] in range, and the '=' stops a key from matching a
    // longer one that begins the same way.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      std::string_view value = line.substr(key.size() + 1);
      const std::size_t slash = value.find('/');
      if (slash != std::string_view::npos) value = value.substr(0, slash);
      if (value == name) return true;
    }
    // For a last line without a newline this lands past the end, which finishes the loop.
    at = end + 1;
  }
  return false;
}

}  // namespace

std::string_view ModuleExtension(VbaModuleKind kind) {
  switch (kind) {
    case VbaModuleKind::kProcedural:
      return ".bas";
    case VbaModuleKind::kForm:
      return ".frm";
    case VbaModuleKind::kDocument:
    case VbaModuleKind::kClass:
      break;
  }
  // Documents and classes leave the switch to share this extension.
  return ".cls";
}

// Walks records of a 2-byte id, a 4-byte length and that many bytes of data. Order matters: a
// module name record opens a new module, and the records after it fill in that latest one. Parsing
// ends at the terminator record or at the end of the stream.
VbaDir ParseVbaDir(std::string_view dir) {
  VbaDir result;
  std::size_t at = 0;
  while (at < dir.size()) {
    if (dir.size() - at < 6) {
      throw DocumentError("dir stream: record header at offset " + std::to_string(at) +
                          " cut off by the stream's end (" + std::to_string(dir.size()) +
                          " bytes)");
    }
    const std::uint16_t id = U16(dir, at);
    std::uint64_t length = U32(dir, at + 2);
    // This has to precede the bounds check and the step to the next record; going by the stated 4,
    // the parser would take the next header 2 bytes too early.
    if (id == kVersion) length = 6;
    // The header check above ensures at least 6 bytes remain, so the subtraction cannot wrap.
    if (length > dir.size() - at - 6) {
      throw DocumentError("dir stream: record " + Hex4(id) + " at offset " + std::to_string(at) +
                          " claims " + std::to_string(length) + " bytes, past the stream's end (" +
                          std::to_string(dir.size()) + " bytes)");
    }
    const std::string_view data = dir.substr(at + 6, length);
    const auto need = [&](std::size_t size) {
      if (data.size() != size) {
        throw DocumentError("dir stream: record " + Hex4(id) + " at offset " + std::to_string(at) +
                            " holds " + std::to_string(data.size()) + " bytes, not " +
                            std::to_string(size));
      }
    };
    const auto module = [&]() -> VbaDirModule& {
      if (result.modules.empty()) {
        throw DocumentError("dir stream: record " + Hex4(id) + " at offset " + std::to_string(at) +
                            " comes before any module's name");
      }
      return result.modules.back();
    };
    at += 6 + data.size();
    switch (id) {
      case kCodePage:
        need(2);
        result.code_page = U16(data, 0);
        break;
      case kModuleName:
        result.modules.emplace_back();
        result.modules.back().name = std::string(data);
        break;
      case kModuleNameUnicode:
        module().name_utf16 = std::string(data);
        break;
      case kStreamName:
        module().stream = std::string(data);
        break;
      case kStreamNameUnicode:
        module().stream_utf16 = std::string(data);
        break;
      case kModuleOffset:
        need(4);
        module().offset = U32(data, 0);
        break;
      // The record's presence is the whole message; its data is not looked at.
      case kProcedural:
        module().procedural = true;
        break;
      // Nothing to close here, since the next module name record opens a new module by itself.
      case kModuleTerminator:
        break;
      case kTerminator:
        return result;
      default:
        break;
    }
  }
  return result;
}

// `budget` is a copy that shrinks across the modules of all projects in this file; a caller that
// shares one budget between files must subtract the source sizes itself.
std::vector<VbaProject> ReadVbaProjects(const CompoundFile& file, const CodePageDecoder& decode,
                                        std::size_t budget) {
  std::vector<VbaProject> projects;
  for (const CompoundEntry& entry : file.Entries()) {
    const std::string_view path = entry.path;
    constexpr std::string_view kDir = "VBA/dir";
    // At the top level nothing precedes "VBA/dir"; deeper down a '/' must, so "MyVBA/dir" is not
    // taken for a project.
    const bool at_root = path.size() == kDir.size();
    if (entry.storage || path.size() < kDir.size() ||
        (!at_root && path[path.size() - kDir.size() - 1] != '/')) {
      continue;
    }
    const std::string_view tail = path.substr(path.size() - kDir.size());
    std::string lower(tail);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "vba/dir") continue;
    VbaProject project;
    // "Macros/VBA/dir" gives storage "Macros" and prefix "Macros/"; a project at the top level has
    // both empty.
    project.storage =
        std::string(at_root ? std::string_view() : path.substr(0, path.size() - kDir.size() - 1));
    const std::string prefix = project.storage.empty() ? "" : project.storage + "/";
    std::string dir_bytes;
    try {
      dir_bytes = DecompressVba(file.Read(entry));
    } catch (const DocumentError& e) {
      throw DocumentError("dir stream of '" + detail::Printable(path) + "': " + e.what());
    }
    const VbaDir dir = ParseVbaDir(dir_bytes);
    project.code_page = dir.code_page;
    std::string project_text;
    if (const CompoundEntry* listing = file.Find(prefix + "PROJECT");
        listing != nullptr && !listing->storage) {
      try {
        project_text = file.Read(*listing);
      } catch (const DocumentError&) {
        // Without it forms and documents are told from classes no more; the
        // sources are still read.
      }
    }
    for (const VbaDirModule& m : dir.modules) {
      VbaModule module;
      module.name = Name(m.name_utf16, m.name, dir.code_page, decode);
      const std::string stream = Name(m.stream_utf16, m.stream, dir.code_page, decode);
      module.stream = prefix;
      module.stream += "VBA/";
      module.stream += stream;
      // The procedural flag decides first, and class is what remains, also when PROJECT could not
      // be read. Listed gets the undecoded m.name because project_text is undecoded too.
      module.kind = m.procedural                                ? VbaModuleKind::kProcedural
                    : Listed(project_text, "BaseClass", m.name) ? VbaModuleKind::kForm
                    : Listed(project_text, "Document", m.name)  ? VbaModuleKind::kDocument
                                                                : VbaModuleKind::kClass;
      const CompoundEntry* source = file.Find(module.stream);
      // From here on, failures go into module.error, so one bad module does not stop the others
      // from being read.
      if (source == nullptr || source->storage) {
        module.error = "no stream '" + detail::Printable(module.stream) + "'";
      } else if (!m.offset) {
        module.error = "no source offset in the dir stream";
      } else {
        try {
          const std::string bytes = file.Read(*source);
          // An offset equal to the size passes, but leaves DecompressVba an empty view; it throws,
          // and the catch below records the error.
          if (*m.offset > bytes.size()) {
            module.error = "source offset " + std::to_string(*m.offset) +
                           " is past the end of its " + std::to_string(bytes.size()) +
                           "-byte stream";
          } else {
            // The remaining budget is the output limit, so the subtraction below cannot wrap. A
            // module that would exceed it gets an error and uses none of it, and a smaller one
            // later may still fit.
            module.source = DecompressVba(std::string_view(bytes).substr(*m.offset), budget);
            budget -= module.source.size();
          }
        } catch (const DocumentError& e) {
          module.error = e.what();
        }
      }
      project.modules.push_back(std::move(module));
    }
    projects.push_back(std::move(project));
  }
  return projects;
}

}  // namespace glyphmill::documents
