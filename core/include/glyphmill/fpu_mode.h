#pragma once
// The floating-point mode every conversion runs in: all x87 exceptions masked,
// 64-bit significand precision, round to nearest with ties to even.

#include <cstdint>

namespace glyphmill {

inline constexpr std::uint16_t kConversionControlWord = 0x133F;

// Loads kConversionControlWord into the x87 control word. Conversions need
// no call: DecodeCodes, CodeDecoder and ReadNumber load the mode themselves
// for each call and give the caller's back on return. A program that wants
// its own arithmetic in the same mode calls this.
void SetConversionFpuMode();

// The x87 control word as the processor reports it now.
std::uint16_t ReadFpuControlWord();

}  // namespace glyphmill
