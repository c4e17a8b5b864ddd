#pragma once
// Conversions run in the conversion mode whatever mode their caller left:
// each public entry point that computes with Real holds one of these.

#include <cstdint>

namespace glyphmill {

// Loads kConversionControlWord for its lifetime and gives the caller's x87
// control word back when it ends. Costs one control-word read where the
// caller's mode already gives the same results; nests freely.
class ScopedConversionFpuMode {
 public:
  ScopedConversionFpuMode() noexcept;
  ~ScopedConversionFpuMode();
  ScopedConversionFpuMode(const ScopedConversionFpuMode&) = delete;
  ScopedConversionFpuMode& operator=(const ScopedConversionFpuMode&) = delete;

 private:
  // Unused where there is no x87 unit to load.
  [[maybe_unused]] std::uint16_t caller_;
  [[maybe_unused]] bool changed_;
};

}  // namespace glyphmill
