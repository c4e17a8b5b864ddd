#pragma once
// Bytes below 9 in text to be encoded: the core's notation decodes each such
// byte as 9, so a text that holds one cannot come back through it, and the
// front ends that encode text refuse it there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphmill {

// Where `bytes` first hold a byte below 9, or npos.
//   "a\x01b" -> 1    "abc" -> npos    "\xFF\xFE" "A\0" (UTF-16) -> 3
std::size_t FindByteBelowNine(std::string_view bytes) noexcept;

// The refusal's words, for a character U+0000 to U+0008 of the text, and for
// a byte below 9 that a code page itself wrote at `offset` of its bytes:
//   '\x01' -> character U+0001 becomes byte 1, and no notation brings a byte
//             below 9 back (it decodes as 9)
//   "UTF-16", '\0', 3 -> UTF-16 writes byte 0 at offset 3 of its bytes, and no
//             notation brings ... (it decodes as 9); UTF-16 and UTF-32 write
//             such bytes for most text
std::string DescribeCharacterBelowNine(char character);
std::string DescribeByteBelowNine(std::string_view code_page, char byte, std::uint64_t offset);

}  // namespace glyphmill
