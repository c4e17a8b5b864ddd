#pragma once

#include <cstdint>

#include "glyphmill/real.h"

namespace glyphmill {

// 10^m for 0 <= m <= 4950, built from the small and large power tables with
// one rounding after each multiplication; infinity once m exceeds 4932.
Real PowerOfTen(std::uint32_t m) noexcept;

}  // namespace glyphmill
