#pragma once
// Random texts for the notation tests and fuzz replays: bytes for byte
// notations, UTF-8 for character ones, rich in what writers must escape.

#include <cstdint>
#include <random>
#include <string>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations::testing {

// A text of up to `max_length` units that `unit` can hold: any bytes for
// kBytes (at least `min_byte`), valid UTF-8 of any code point but the
// surrogates otherwise.
std::string RandomText(std::mt19937& random, Unit unit, std::size_t max_length,
                       unsigned min_byte = 0);

}  // namespace glyphmill::notations::testing
