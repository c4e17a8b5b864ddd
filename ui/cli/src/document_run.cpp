#include "document_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "error_text.h"
#include "glyphmill/code_page.h"
#include "glyphmill/documents/document.h"
#include "glyphmill/documents/document_error.h"
#include "output.h"

namespace glyphmill::cli {

namespace {

namespace gd = glyphmill::documents;
namespace gn = glyphmill::notations;

// A Windows code page number as iconv names it.
std::string CodePageName(std::uint16_t number) {
  switch (number) {
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 10000:
      return "MACINTOSH";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    default:
      return "CP" + std::to_string(number);
  }
}

// Code page bytes as UTF-8, through iconv; nothing when the code page is
// unknown or the bytes are not text in it, `error` then set.
std::optional<std::string> Decode(std::uint16_t number, std::string_view bytes,
                                  std::string& error) {
  std::optional<CodePage> page = CodePage::Open(CodePageName(number), error);
  if (!page) return std::nullopt;
  std::string text;
  CodePageFailure failure;
  if (!page->ToText(bytes, text, failure)) {
    error = "byte " + std::to_string(failure.offset) + ": " + failure.message;
    return std::nullopt;
  }
  return text;
}

const gd::CodePageDecoder kDecodeNames = [](std::uint16_t number, std::string_view bytes) {
  std::string error;
  return Decode(number, bytes, error);
};

// A document is read whole; beyond this it is refused rather than held.
constexpr std::uintmax_t kMaxDocument = std::uintmax_t{1} << 30;

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Describe(path, errno);
    return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = Describe(path, errno);
    return false;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxDocument) {
    error = path + ": a document of more than 1 GiB, not read";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank while it was read is read as far as it went.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error = Describe(path, errno);
    return false;
  }
  return true;
}

// The document's projects, or nothing with the messages given.
std::optional<gd::DocumentMacros> ReadMacros(
    const std::string& path, const std::function<void(const std::string&)>& complain) {
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) {
    complain(error);
    return std::nullopt;
  }
  try {
    gd::DocumentMacros macros = gd::ReadDocumentMacros(bytes, kDecodeNames);
    for (const std::string& note : macros.notes) {
      std::string message = path;
      message += ": note: ";
      message += note;
      complain(message);
    }
    return macros;
  } catch (const gd::DocumentError& e) {
    complain(path + ": " + e.what());
  }
  return std::nullopt;
}

std::string Where(const std::string& path, const gd::DocumentProject& project,
                  const gd::VbaModule& module) {
  std::string where = path + ":";
  if (!project.container.empty()) where += project.container + ":";
  return where + module.name;
}

// A module name that may be a file name in the output folder: no path
// separator, control character or leading dot, and not empty.
bool SafeFileName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

using ModuleVisit =
    std::function<bool(const gd::DocumentProject&, const gd::VbaModule&, const std::string& where)>;

// `visit` sees each module of the document at `path` that was read, with its
// place ("invoice.docm:word/vbaProject.bin:NewMacros"), and returns false to
// stop. A document or a module that could not be read is named through
// `complain` and clears `all_read`. False when `visit` stopped.
bool VisitModules(const std::string& path, const std::function<void(const std::string&)>& complain,
                  bool& all_read, const ModuleVisit& visit) {
  const std::optional<gd::DocumentMacros> macros = ReadMacros(path, complain);
  if (!macros) {
    all_read = false;
    return true;
  }
  for (const gd::DocumentProject& project : macros->projects) {
    for (const gd::VbaModule& module : project.project.modules) {
      const std::string where = Where(path, project, module);
      if (!module.error.empty()) {
        complain(where + ": " + module.error);
        all_read = false;
        continue;
      }
      if (!visit(project, module, where)) return false;
    }
  }
  return true;
}

}  // namespace

bool IsDocumentHead(int fd, std::string_view head) {
  if (gd::DetectDocument(head.substr(0, 8)) == gd::DocumentKind::kNone) return false;
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool ScanDocument(
    const std::string& path,
    const std::function<void(const DocumentPlace&, const gn::FoundExpression&)>& report,
    const std::function<void(const std::string&)>& complain) {
  bool all_read = true;
  VisitModules(
      path, complain, all_read,
      [&](const gd::DocumentProject& project, const gd::VbaModule& module,
          const std::string& where) {
        std::string error;
        std::optional<std::string> text = Decode(project.project.code_page, module.source, error);
        if (!text) {
          // Scanned as it is rather than not at all: what is ASCII still reads.
          std::string message = where + ": not text in code page ";
          message += std::to_string(project.project.code_page);
          message += " (";
          message += error;
          message += "); scanned as its bytes";
          complain(message);
          all_read = false;
          text = module.source;
        }
        const DocumentPlace place{project.container, module.stream, module.name};
        const std::string file_name = "module" + std::string(gd::ModuleExtension(module.kind));
        for (const gn::FoundExpression& found : gn::ScanText(*text, file_name))
          report(place, found);
        return true;
      });
  return all_read;
}

RunStatus RunMacros(const Options& options, std::string& error) {
  if (options.inputs.empty()) {
    error = "no FILE given (macros reads documents by name)";
    return RunStatus::kUsageError;
  }
  const bool to_folder = options.output.has_value();
  if (to_folder) {
    struct stat info {};
    if (stat(options.output->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      error = *options.output + ": not a folder (-o names the folder the modules are written into)";
      return RunStatus::kUsageError;
    }
  }
  // Standard output, for the modules printed (with -o, for nothing).
  std::optional<Output> out = to_folder ? std::nullopt : Output::Open(std::nullopt, error);
  if (!to_folder && !out) return RunStatus::kFailure;
  bool all_read = true;
  std::set<std::string> written;
  const auto complain = [&](const std::string& message) {
    std::fprintf(stderr, "glyphmill-cli: macros: %s\n", message.c_str());
  };
  for (const std::string& path : options.inputs) {
    const bool went_on = VisitModules(
        path, complain, all_read,
        [&](const gd::DocumentProject&, const gd::VbaModule& module, const std::string& where) {
          const std::string file = module.name + std::string(gd::ModuleExtension(module.kind));
          if (!to_folder) {
            std::string header = "==> " + where;
            header += " (";
            header += file;
            header += ") <==\n";
            return out->Write(header, error) && out->Write(module.source, error) &&
                   (module.source.empty() || module.source.back() == '\n' ||
                    out->Write("\n", error));
          }
          if (!SafeFileName(module.name)) {
            complain(where + ": the module's name cannot be a file name; not written");
            all_read = false;
            return true;
          }
          const std::string target = *options.output + "/" + file;
          if (!written.insert(target).second) {
            std::string message = where + ": ";
            message += target;
            message += " was written for another module this run; not written";
            complain(message);
            all_read = false;
            return true;
          }
          std::optional<Output> module_out = Output::Open(target, error);
          return module_out && module_out->Write(module.source, error) && module_out->Commit(error);
        });
    if (!went_on) return RunStatus::kFailure;
  }
  if (out && !out->Commit(error)) return RunStatus::kFailure;
  return all_read ? RunStatus::kSuccess : RunStatus::kFailure;
}

}  // namespace glyphmill::cli
