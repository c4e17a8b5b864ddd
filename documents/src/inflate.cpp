/*
 * Inflates zlib or raw deflate data into a buffer allocated at the claimed size, and returns it
 * only if the output has exactly that size. One inflate call normally does the work; a second with
 * a single spare byte tells a stream that fits from one that has more to give.
 */
#include "inflate.h"

#include <zlib.h>

#include "glyphmill/documents/document_error.h"

namespace glyphmill::documents::detail {

std::string Inflate(std::string_view in, std::uint64_t size, DeflateFraming framing,
                    const std::string& what) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits make zlib expect raw deflate, without the zlib header and checksum.
  if (inflateInit2(&z, framing == DeflateFraming::kRaw ? -MAX_WBITS : MAX_WBITS) != Z_OK) {
    throw DocumentError(what + ": zlib could not start");
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&z, Z_FINISH);
  // A stream with more output than claimed fills the buffer before its end.
  unsigned char probe = 0;
  if (status != Z_STREAM_END && z.avail_out == 0) {
    // A stream that fits exactly can finish in this call and leaves the probe byte unused.
    z.next_out = &probe;
    z.avail_out = 1;
    status = inflate(&z, Z_FINISH);
    if (z.avail_out == 0) {
      inflateEnd(&z);
      throw DocumentError(what + " inflates to more than the " + std::to_string(size) +
                          " bytes it claims");
    }
  }
  const std::uint64_t made = z.total_out;
  const std::string reason = z.msg != nullptr ? std::string(" (") + z.msg + ")" : std::string();
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    throw DocumentError(what + ": deflate data is broken or cut off" + reason);
  }
  if (made != size) {
    throw DocumentError(what + " inflates to " + std::to_string(made) + " bytes, not the " +
                        std::to_string(size) + " it claims");
  }
  return out;
}

}  // namespace glyphmill::documents::detail
