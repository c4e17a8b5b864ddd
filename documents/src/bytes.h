#pragma once
// Little-endian fields of a buffer whose every offset is checked by the
// caller's bound first: each reader here states its precondition.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glyphmill::documents::detail {

// Precondition: offset + 2 <= bytes.size().
inline std::uint16_t U16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Precondition: offset + 4 <= bytes.size().
inline std::uint32_t U32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(U16(bytes, offset)) |
         (static_cast<std::uint32_t>(U16(bytes, offset + 2)) << 16);
}

// Precondition: offset + 8 <= bytes.size().
inline std::uint64_t U64(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint64_t>(U32(bytes, offset)) |
         (static_cast<std::uint64_t>(U32(bytes, offset + 4)) << 32);
}

// Whether [offset, offset + length) lies inside a buffer of `size` bytes,
// without overflow for any operands.
inline bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// UTF-16LE code units as UTF-8; a lone surrogate becomes U+FFFD (names are
// labels, never compared by their bytes across formats).
std::string Utf16ToUtf8(std::string_view utf16le);

// A name for messages: printable ASCII as it is, other bytes as \xNN, at
// most 80 bytes then "...".
std::string Printable(std::string_view bytes);

}  // namespace glyphmill::documents::detail
