// Any bytes as a ZIP archive: a DocumentError or every entry read whole, of
// the size it claims.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gd = glyphmill::documents;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const gd::ZipArchive zip(bytes);
    for (const gd::ZipEntry& entry : zip.Entries()) {
      try {
        FUZZ_CHECK(zip.Read(entry).size() == entry.size);
      } catch (const gd::DocumentError&) {
      }
    }
  } catch (const gd::DocumentError&) {
  }
  return 0;
}
