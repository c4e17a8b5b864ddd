#include "glyphmill/documents/document.h"

#include <cctype>

#include "bytes.h"
#include "glyphmill/documents/compound_file.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/vba_compression.h"
#include "glyphmill/documents/zip_archive.h"
#include "inflate.h"

namespace glyphmill::documents {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text = text.substr(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != tail[i]) return false;
  }
  return true;
}

// Whether a Workbook stream's globals carry a FILEPASS record: the workbook
// is encrypted (with the default password too, which Excel applies itself).
bool WorkbookEncrypted(std::string_view workbook) {
  std::size_t at = 0;
  while (workbook.size() - at >= 4) {
    const std::uint16_t type = detail::U16(workbook, at);
    const std::uint16_t length = detail::U16(workbook, at + 2);
    if (type == 0x002F) return true;
    if (type == 0x000A) return false;  // the end of the globals
    at += 4u + length;
    if (at > workbook.size()) return false;
  }
  return false;
}

// Whether a WordDocument stream's FIB says the document is encrypted.
bool WordEncrypted(std::string_view word) {
  return word.size() >= 12 && detail::U16(word, 0) == 0xA5EC &&
         (detail::U16(word, 10) & 0x0100) != 0;
}

// What all sources of a document hold at most, and all VBA projects of a
// ZIP archive (entries may share their data, so many can name one).
constexpr std::size_t kSourceBudget = kMaxDecompressed;
constexpr std::uint64_t kArchiveBudget = std::uint64_t{1} << 30;

// The storages that a PowerPoint Document stream keeps as records (its VBA
// project among them, compressed or not), at any depth of its containers:
// each record is a 2-byte version and instance (version 0xF: a container),
// a 2-byte type and a 4-byte length.
constexpr std::uint16_t kStorageRecord = 0x1011;
constexpr int kMostRecordDepth = 32;

void PowerPointStorages(std::string_view stream, std::size_t base, int depth,
                        std::uint64_t& inflated, std::vector<std::string>& storages) {
  std::size_t at = 0;
  while (stream.size() - at >= 8) {
    const std::uint16_t version = detail::U16(stream, at);
    const std::uint16_t type = detail::U16(stream, at + 2);
    const std::uint32_t length = detail::U32(stream, at + 4);
    const std::string where =
        "PowerPoint Document stream: record at offset " + std::to_string(base + at);
    if (length > stream.size() - at - 8) {
      throw DocumentError(where + " claims " + std::to_string(length) +
                          " bytes, past the end of what holds it");
    }
    const std::string_view body = stream.substr(at + 8, length);
    if ((version & 0xF) == 0xF) {
      if (depth >= kMostRecordDepth) throw DocumentError(where + ": containers nested too deep");
      PowerPointStorages(body, base + at + 8, depth + 1, inflated, storages);
    } else if (type == kStorageRecord && (version >> 4) == 1) {
      if (body.size() < 4) throw DocumentError(where + ": compressed storage without its size");
      const std::uint32_t size = detail::U32(body, 0);
      inflated += size;
      if (size > (body.size() - 4) * std::uint64_t{1032} + 1024 || inflated > kArchiveBudget) {
        throw DocumentError(where + " claims " + std::to_string(size) +
                            " bytes of storage, more than its data can give");
      }
      storages.push_back(
          detail::Inflate(body.substr(4), size, detail::DeflateFraming::kZlib, where));
    } else if (type == kStorageRecord) {
      storages.emplace_back(body);
    }
    at += 8 + length;
  }
}

void ReadCompound(std::string_view bytes, const std::string& container,
                  const CodePageDecoder& decode, std::size_t& budget, DocumentMacros& macros,
                  int depth = 0) {
  const CompoundFile file(bytes);
  if (file.Find("EncryptionInfo") != nullptr && file.Find("EncryptedPackage") != nullptr) {
    throw DocumentError(
        "encrypted document: the whole package, macros included, is encrypted and is not read");
  }
  std::vector<VbaProject> projects = ReadVbaProjects(file, decode, budget);
  for (const VbaProject& project : projects) {
    for (const VbaModule& module : project.modules) budget -= module.source.size();
  }
  // An encrypted workbook or document keeps its VBA storage in the clear.
  std::string encrypted;
  const CompoundEntry* workbook = file.Find("Workbook");
  if (workbook == nullptr) workbook = file.Find("Book");
  if (workbook != nullptr && !workbook->storage && WorkbookEncrypted(file.Read(*workbook))) {
    encrypted = "encrypted workbook";
  }
  const CompoundEntry* word = file.Find("WordDocument");
  if (word != nullptr && !word->storage && WordEncrypted(file.Read(*word)))
    encrypted = "encrypted document";
  if (!encrypted.empty()) {
    if (projects.empty()) {
      throw DocumentError(encrypted +
                          ": no VBA storage in the clear, and the encrypted parts are not read");
    }
    macros.notes.push_back(encrypted + ": its VBA storage was read, its other text is not");
  }
  for (VbaProject& project : projects) macros.projects.push_back({container, std::move(project)});
  // PowerPoint 97-2003 keeps its VBA project, and embedded documents, as
  // storages inside its own stream: each is read as a compound file.
  const CompoundEntry* slides = file.Find("PowerPoint Document");
  if (projects.empty() && depth == 0 && slides != nullptr && !slides->storage) {
    const std::string stream = file.Read(*slides);
    std::vector<std::string> storages;
    std::uint64_t inflated = 0;
    PowerPointStorages(stream, 0, 0, inflated, storages);
    const std::size_t before = macros.projects.size();
    for (const std::string& storage : storages) {
      if (DetectDocument(storage) != DocumentKind::kCompoundFile) continue;
      DocumentMacros inner;
      ReadCompound(storage, "PowerPoint Document", decode, budget, inner, depth + 1);
      for (DocumentProject& project : inner.projects) macros.projects.push_back(std::move(project));
    }
    if (macros.projects.size() > before) return;
  }
  if (projects.empty() && container.empty()) {
    macros.notes.push_back("a compound file with no VBA project");
  }
}

}  // namespace

DocumentKind DetectDocument(std::string_view head) {
  if (head.substr(0, kZipSignature.size()) == kZipSignature) return DocumentKind::kZip;
  // An empty archive begins with its end record.
  if (head.substr(0, 4) == std::string_view("PK\x05\x06", 4)) return DocumentKind::kZip;
  if (head.substr(0, kCompoundFileSignature.size()) == kCompoundFileSignature) {
    return DocumentKind::kCompoundFile;
  }
  return DocumentKind::kNone;
}

DocumentMacros ReadDocumentMacros(std::string_view file, const CodePageDecoder& decode) {
  DocumentMacros macros;
  std::size_t budget = kSourceBudget;
  switch (DetectDocument(file)) {
    case DocumentKind::kNone:
      throw DocumentError("neither a ZIP archive nor a compound file");
    case DocumentKind::kCompoundFile:
      ReadCompound(file, "", decode, budget, macros);
      break;
    case DocumentKind::kZip: {
      const ZipArchive zip(file);
      bool any = false;
      std::uint64_t inflated = 0;
      for (const ZipEntry& entry : zip.Entries()) {
        if (!EndsWithNoCase(entry.name, "vbaproject.bin")) continue;
        any = true;
        inflated += entry.size;
        if (inflated > kArchiveBudget) {
          throw DocumentError("ZIP archive: its VBA projects hold more than " +
                              std::to_string(kArchiveBudget) + " bytes in all");
        }
        const std::string bytes = zip.Read(entry);
        try {
          ReadCompound(bytes, entry.name, decode, budget, macros);
        } catch (const DocumentError& e) {
          throw DocumentError(detail::Printable(entry.name) + ": " + e.what());
        }
      }
      if (!any)
        macros.notes.push_back("a ZIP archive with no VBA project (no other entry is read)");
      break;
    }
  }
  return macros;
}

}  // namespace glyphmill::documents
