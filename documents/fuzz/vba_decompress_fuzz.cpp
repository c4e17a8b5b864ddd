// Any bytes through the decompressor (a DocumentError or output within the
// limit), and through the test writer and back (the same bytes).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/testing/writers.h"
#include "glyphmill/documents/vba_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gd = glyphmill::documents;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kLimit = 1 << 20;
  try {
    FUZZ_CHECK(gd::DecompressVba(bytes, kLimit).size() <= kLimit);
  } catch (const gd::DocumentError&) {
  }
  std::string compressed;
  try {
    compressed = gd::testing::CompressVba(bytes);
  } catch (const std::logic_error&) {
    return 0;  // a short last chunk that does not compress: the writer's limit
  }
  FUZZ_CHECK(gd::DecompressVba(compressed) == bytes);
  return 0;
}
