/*
 * Expands a VBA compressed container: a signature byte, then chunks that each give at most 4096
 * bytes. A raw chunk is copied as it is; a compressed one is a run of flag bytes, each describing
 * up to eight tokens that are either a literal byte or a copy of earlier output. Copies stay
 * within their own chunk, so the output string doubles as the window, with chunk_start as its
 * lower edge.
 */
#include "glyphmill/documents/vba_compression.h"

#include <cstdint>

#include "bytes.h"
#include "glyphmill/documents/document_error.h"

namespace glyphmill::documents {

namespace {

constexpr std::size_t kChunkOutput = 4096;

[[noreturn]] void Fail(std::size_t offset, const std::string& what) {
  throw DocumentError("compressed data: " + what + " at offset " + std::to_string(offset));
}

// Bits of a copy token's offset for a chunk that has given `done` bytes so
// far (1 to 4096): the fewest, at least 4, that can reach back to its start.
unsigned OffsetBits(std::size_t done) {
  // For example, 16 bytes done need 4 bits, 17 need 5, and a full 4096 need 12.
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < done) ++bits;
  return bits;
}

}  // namespace

std::string DecompressVba(std::string_view container, std::size_t limit) {
  if (container.empty()) Fail(0, "no signature byte");
  if (container[0] != '\x01') {
    Fail(0, "signature byte " + std::to_string(static_cast<unsigned char>(container[0])) +
                " is not 1");
  }
  std::string out;
  std::size_t at = 1;
  while (at < container.size()) {
    if (container.size() - at < 2) Fail(at, "chunk header cut off");
    const std::uint16_t header = detail::U16(container, at);
    if (((header >> 12) & 0x7) != 0x3) Fail(at, "chunk signature is not 0b011");
    // The low 12 bits hold the chunk's size less 3: header 0xB00F gives 15 + 3 = 18 bytes, 16 of
    // them data.
    const std::size_t size = (header & 0x0FFFu) + 3u;  // header included
    const bool compressed = (header & 0x8000u) != 0;
    const std::size_t chunk_start = out.size();
    const std::size_t data = at + 2;
    // The last chunk may end with the container, before its stated size.
    const std::size_t end = at + size < container.size() ? at + size : container.size();
    if (!compressed) {
      if (size != kChunkOutput + 2 && at + size <= container.size()) {
        Fail(at, "uncompressed chunk of " + std::to_string(size - 2) + " bytes, not 4096");
      }
      // Each append is checked first, so out.size() stays within `limit` and this subtraction
      // cannot wrap.
      if (end - data > limit - out.size()) Fail(at, "output beyond " + std::to_string(limit));
      out.append(container.substr(data, end - data));
      at = end;
      continue;
    }
    std::size_t in = data;
    while (in < end) {
      const auto flags = static_cast<unsigned char>(container[in++]);
      for (unsigned token = 0; token < 8 && in < end; ++token) {
        const std::size_t done = out.size() - chunk_start;
        // Flag bits are used from the lowest up; a clear bit means a literal byte.
        if ((flags & (1u << token)) == 0) {
          if (done >= kChunkOutput) Fail(in, "chunk decompresses to more than 4096 bytes");
          if (out.size() >= limit) Fail(in, "output beyond " + std::to_string(limit));
          out += container[in++];
          continue;
        }
        if (end - in < 2) Fail(in, "copy token cut off");
        const std::uint16_t copy = detail::U16(container, in);
        if (done == 0) Fail(in, "copy token before the chunk's start");
        const unsigned bits = OffsetBits(done);
        // The split moves as the chunk grows. With 20 bytes done there are 5 offset bits, so token
        // 0x1002 means 2 + 1 = 3 bytes back and a length of 2 + 3 = 5.
        const std::size_t offset = (copy >> (16 - bits)) + 1u;
        const std::size_t length = (copy & (0xFFFFu >> bits)) + 3u;
        if (offset > done) {
          Fail(in,
               "copy token " + std::to_string(offset) + " bytes back, before the chunk's start");
        }
        if (length > kChunkOutput - done) Fail(in, "chunk decompresses to more than 4096 bytes");
        if (length > limit - out.size()) Fail(in, "output beyond " + std::to_string(limit));
        const std::size_t from = out.size() - offset;
        // Byte by byte: a copy may overlap what it writes.
        for (std::size_t k = 0; k < length; ++k) out += out[from + k];
        in += 2;
      }
    }
    at = end;
  }
  return out;
}

}  // namespace glyphmill::documents
