#pragma once
// Streams input files through the encoder or decoder in fixed-size chunks, so
// memory stays bounded whatever the size of the input.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/decode_report.h"
#include "output.h"
#include "text_side.h"

namespace glyphmill::cli {

// Reads the FILEs one after another in fixed-size chunks ("-" or none:
// standard input): `start` gets each one's label for messages, `feed` each
// chunk. Returns false with `error` set when an input cannot be read or
// `feed` returns false (having set `error`).
bool ReadInputs(const std::vector<std::string>& inputs,
                const std::function<void(const std::string& label)>& start,
                const std::function<bool(std::string_view chunk, std::string& error)>& feed,
                std::string& error);

// Refuses, as cat does, to read an input that is the regular file standard
// output writes while it still has bytes to read ("encode f >> f" would read
// back its own output until the disk is full): false with `error`
// "f: input file is output file". An -o FILE is written through a new file
// and never read back, and an input that cannot be looked at is left for
// the reading to report.
bool CheckInputsAreNotOutput(const std::vector<std::string>& inputs,
                             const std::optional<std::string>& output, std::string& error);

// Returns false with `error` set when an input cannot be read, the text side
// does not fit its code page, or the output cannot be written. A decode's
// `report` decodes the input itself, noting what it passes over, and is
// finished with it.
bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, TextSide& text_side,
                   Output& output, std::string& error, DecodeReport* report = nullptr);

// The same with the text side's bytes as they are.
bool ConvertStream(Direction direction, const std::vector<std::string>& inputs, Output& output,
                   std::string& error);

}  // namespace glyphmill::cli
