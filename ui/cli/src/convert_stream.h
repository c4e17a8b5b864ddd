#pragma once
// Streams input files through the encoder or decoder in fixed-size chunks, so
// memory stays bounded whatever the size of the input.

#include <string>
#include <vector>

#include "options.h"
#include "output.h"

namespace glyphmill::cli {

// Returns false with `error` set when an input cannot be read or the output
// cannot be written.
bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, Output& output,
                   std::string& error);

}  // namespace glyphmill::cli
