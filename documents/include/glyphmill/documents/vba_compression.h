#pragma once
// The compression of VBA projects: a signature byte 0x01, then chunks of a
// 2-byte header (size, signature 0b011, compressed flag) each holding at
// most 4096 bytes of output, either as they are or as groups of a flag byte
// and eight tokens (a literal byte, or a 16-bit copy token whose split
// between offset and length widens with the place in the chunk).

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphmill::documents {

// What DecompressVba gives at most unless told otherwise: more than any
// module's source (the editor keeps far less) and small enough that a
// hostile container cannot claim the memory of the machine.
inline constexpr std::size_t kMaxDecompressed = std::size_t{64} << 20;

// The bytes that `container` holds. Throws DocumentError, naming the offset
// in `container`, for a signature other than 0x01, a chunk header whose
// signature is not 0b011 or that runs past the end, a copy token that
// points before its chunk's start, a chunk that decompresses to more than
// 4096 bytes, and output beyond `limit`. An uncompressed chunk holds 4096
// bytes, or the rest of the container if it is the last.
//   01 19 B0 00 61 62 63 64 65 66 67 68 00 69 ...  -> "abcdefghijklmnopqrstuv."
//   01 03 B0 02 61 45 00                            -> "a" x 73
//   01 03 B0 01 45 00 00                            -> error: copy before the chunk's start
std::string DecompressVba(std::string_view container, std::size_t limit = kMaxDecompressed);

}  // namespace glyphmill::documents
