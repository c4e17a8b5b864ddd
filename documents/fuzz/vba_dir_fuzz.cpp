// Any bytes as a decompressed dir stream: a DocumentError or modules whose
// names lie within the stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/vba_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gd = glyphmill::documents;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const gd::VbaDir dir = gd::ParseVbaDir(bytes);
    for (const gd::VbaDirModule& module : dir.modules) {
      FUZZ_CHECK(module.name.size() + module.stream.size() <= size);
    }
  } catch (const gd::DocumentError&) {
  }
  return 0;
}
