// Any bytes as a compound file: a DocumentError or every stream read at the
// size its entry gives, and the VBA projects in it read or refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/documents/compound_file.h"
#include "glyphmill/documents/document.h"
#include "glyphmill/documents/document_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gd = glyphmill::documents;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const gd::CompoundFile file(bytes);
    for (const gd::CompoundEntry& entry : file.Entries()) {
      if (entry.storage) continue;
      try {
        FUZZ_CHECK(file.Read(entry).size() == entry.size);
      } catch (const gd::DocumentError&) {
      }
    }
  } catch (const gd::DocumentError&) {
  }
  try {
    const gd::DocumentMacros macros = gd::ReadDocumentMacros(bytes);
    for (const gd::DocumentProject& project : macros.projects) {
      for (const gd::VbaModule& module : project.project.modules) {
        FUZZ_CHECK(module.error.empty() || module.source.empty());
      }
    }
  } catch (const gd::DocumentError&) {
  }
  return 0;
}
