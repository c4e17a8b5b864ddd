#pragma once
// The value of the number written at the start of one field.

#include <string_view>

#include "glyphmill/real.h"

namespace glyphmill {

// Reads the number at the start of `field` and returns its value; 0 where no
// number stands there. Never fails, allocates nothing, reads each byte once.
//
// Leading space, tab and line feed are passed over (not carriage return):
//   "  42" -> 42        "\t65" -> 65        "\r65" -> 0
// Decimal: optional sign, digits with one optional point, optional exponent
// after E, e, D or d. The first 18 significant digits are kept, later ones
// only count for the magnitude. The kept digits, as an integer M, are
// multiplied by 10^k or divided by 10^-k: for |k| <= 27, where that power
// is exact, the value is M * 10^k rounded once to double-extended (as
// strtold rounds it); beyond, the power is itself a product of rounded
// powers, and the value may differ from the correctly rounded one in its
// last bits:
//   "97.5" -> 97.5      "-7.5e1" -> -75     "1D2" -> 100      "+.5" -> 0.5
//   "12345678901234567890" -> 12345678901234567800
// The number ends at the first byte that cannot continue it; the rest of the
// field is ignored, and an exponent letter without digits counts as none:
//   "1,000" -> 1        "65)" -> 65         "1e2e3" -> 100    "1e+" -> 1
// Out of range: 10^4932 and up gives 2^127 (with the number's sign). Down
// to 10^-4932, k < -4932 gives 0 (10^-k is past the largest finite value, so
// M is divided by infinity), and so does every smaller value; the smallest
// values left are subnormal:
//   "1E4932" -> 2^127   "-1E99999" -> -2^127   "1E-4933" -> 0
//   "1E-4932" -> about 1E-4932    "10E-4933" -> 0    "1.5E-4932" -> 0
// Prefixed: "&" then an optional base letter (B/b 2, H/h 16, O/o/Q/q 8,
// none 8), digits of that base, an optional size suffix (% & && ? ?? ???):
//   "&h41" -> 65        "&41" -> 33         "&B101" -> 5      "&H1G" -> 1
// Without a "0" first digit, and with no suffix or "%" (which changes
// nothing), values below 2^16 are read as signed 16-bit and values below
// 2^32 as signed 32-bit; "&" keeps 16-bit values positive, "&&" 32-bit ones,
// a leading "0" digit every value below 2^63; "?" refuses values of 2^63 and
// more; 2^64 and more gives 0:
//   "&HFFFF" -> -1      "&HFFFF%" -> -1     "&HFFFF&" -> 65535
//   "&H0FFFF" -> 65535
//   "&HFFFFFFFF&" -> -1 "&HFFFFFFFF&&" -> 4294967295
//   "&HFFFFFFFFFFFFFFFF?" -> 0   "&H10000000000000000" -> 0
// Computes in the conversion mode (see fpu_mode.h) whatever x87 mode the
// caller is in, and gives the caller's mode back.
Real ReadNumber(std::string_view field) noexcept;

}  // namespace glyphmill
