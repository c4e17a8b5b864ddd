#pragma once
// std::bit_cast where the standard library has it; the compiler's builtin
// (which std::bit_cast is built on) where it does not, as in older libc++.

#include <bit>
#include <type_traits>

namespace glyphmill::detail {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace glyphmill::detail
