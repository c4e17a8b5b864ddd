#pragma once
// The value of the number written at the start of one field: decimal
// ("-7.5e1") or prefixed with an ampersand ("&H41", "&17", "&B101"), 0 when
// none stands there.

#include <string_view>

#include "glyphmill/real.h"

namespace glyphmill {

// Allocates nothing; the result depends on the x87 mode (SetConversionFpuMode).
Real ReadNumber(std::string_view field) noexcept;

}  // namespace glyphmill
