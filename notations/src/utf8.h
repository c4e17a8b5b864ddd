#pragma once
// UTF-8 helpers shared by the writers and the readers.

#include <cstdint>
#include <string>

#include "glyphmill/utf8_append.h"

namespace glyphmill::notations {

inline constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

inline bool IsSurrogate(std::uint32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

using glyphmill::AppendUtf8;

}  // namespace glyphmill::notations
