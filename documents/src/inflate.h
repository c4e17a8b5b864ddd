#pragma once
// Deflate data through zlib, to exactly the size its container claims.

#include <cstdint>
#include <string>
#include <string_view>

namespace glyphmill::documents::detail {

enum class DeflateFraming { kRaw, kZlib };

// The `size` bytes that `in` inflates to. Throws DocumentError, its message
// beginning with `what`, when the data is broken or cut off, or gives more
// or fewer bytes than `size`. Precondition: `size` was bounded by the caller
// (it is allocated before inflating), and in.size() < 4 GiB.
std::string Inflate(std::string_view in, std::uint64_t size, DeflateFraming framing,
                    const std::string& what);

}  // namespace glyphmill::documents::detail
