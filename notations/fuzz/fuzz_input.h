#pragma once
// How the notation fuzz targets split their input: the first byte chooses a
// notation (and options), the second where to cut the rest into two pieces.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations::fuzzing {

struct FuzzInput {
  NotationId id;
  unsigned char choice;  // the first byte, for options
  std::size_t cut;       // where the body is cut, at most its size
  std::string_view body;
};

inline FuzzInput Split(const std::uint8_t* data, std::size_t size) {
  const std::span<const NotationId> all = AllNotations();
  FuzzInput input{all.front(), 0, 0, {}};
  if (size < 2) return input;
  input.choice = data[0];
  input.id = all[data[0] % all.size()];
  input.body = std::string_view(reinterpret_cast<const char*>(data + 2), size - 2);
  input.cut = input.body.empty() ? 0 : data[1] % (input.body.size() + 1);
  return input;
}

}  // namespace glyphmill::notations::fuzzing
