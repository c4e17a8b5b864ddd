#pragma once
// Deterministic inputs shared by the benchmarks, the memory probe and the
// side-by-side comparison, so that every tool measures the same bytes.

#include <cstddef>
#include <string>

namespace glyphmill::bench {

// `size` bytes, each uniformly random over 0..255; the same for every call.
std::string RandomBytes(std::size_t size);

// EncodeText(RandomBytes(size)): notation as the encoder writes it.
std::string NotationOfRandomBytes(std::size_t size);

// English-like words, blanks and line breaks: text as people convert it,
// whose codes are all plain fields (10, and 32 to 122).
std::string ProseText(std::size_t size);

std::string NotationOfProse(std::size_t size);

// About `size` bytes of notation that keeps the general reader busy: signs,
// points, exponents, prefixed fields, blanks, line breaks, noise and removed
// characters everywhere, also inside numbers and delimiters.
std::string HostileNotation(std::size_t size);

}  // namespace glyphmill::bench
