/*
 * Runs one field through a FieldReader until it is done; the FPU mode scope must outlast the call
 * to Value.
 */
#include "glyphmill/read_number.h"

#include "glyphmill/detail/field_reader.h"
#include "scoped_fpu_mode.h"

namespace glyphmill {

Real ReadNumber(std::string_view field) noexcept {
  const ScopedConversionFpuMode conversion_mode;
  detail::FieldReader reader;
  for (const char c : field) {
    reader.Feed(static_cast<unsigned char>(c));
    if (reader.Done()) break;
  }
  return reader.Value();
}

}  // namespace glyphmill
