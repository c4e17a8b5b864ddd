#pragma once
// The floating-point mode every conversion runs in: all x87 exceptions masked,
// 64-bit significand precision, round to nearest with ties to even.

#include <cstdint>

namespace glyphmill {

inline constexpr std::uint16_t kConversionControlWord = 0x133F;

// Loads kConversionControlWord into the x87 control word. Conversions need
// no call: DecodeCodes, CodeDecoder and ReadNumber load the mode themselves
// for each call and give the caller's back on return. That is free where
// the caller's mode already gives the same results (the x87 default of
// Linux does) and costs two control-word loads per call otherwise (at
// 53-bit precision, the default of Windows); a program making many small
// calls, or wanting its own arithmetic in the same mode, calls this once.
void SetConversionFpuMode();

// The x87 control word as the processor reports it now.
std::uint16_t ReadFpuControlWord();

}  // namespace glyphmill
