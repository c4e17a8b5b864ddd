// ReadNumber on any field. Properties: it never gives NaN or infinity; a
// comma after the field changes nothing (a comma is never skipped, never a
// digit and never a suffix), nor does a blank before it; a prefixed reading
// gives a whole number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "glyphmill/read_number.h"
#include "glyphmill/testing/real_bits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using glyphmill::ReadNumber;
  using glyphmill::testing::BitsOf;
  // The first byte says where the field ends and "anything" begins.
  if (size == 0) return 0;
  const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] % (all.size() + 1);
  const std::string field = all.substr(0, cut);
  const std::string anything = all.substr(cut);

  const glyphmill::Real value = ReadNumber(field);
  const auto as_long_double = static_cast<long double>(value);
  FUZZ_CHECK(std::isfinite(as_long_double));
  FUZZ_CHECK(BitsOf(value) == BitsOf(ReadNumber(field + "," + anything)));
  FUZZ_CHECK(BitsOf(value) == BitsOf(ReadNumber(" " + field)));
  std::size_t start = field.find_first_not_of(" \t\n");
  if (start != std::string::npos && field[start] == '&') {
    FUZZ_CHECK(std::trunc(as_long_double) == as_long_double);
  }
  return 0;
}
