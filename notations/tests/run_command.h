#pragma once
// What a shell command prints on standard output, for the tests that let a
// language's own interpreter or compiler judge the notation.

#include <string>

namespace glyphmill::notations::testing {

// The command's standard output, whole; empty when it could not be started.
std::string RunCommand(const std::string& command);

}  // namespace glyphmill::notations::testing
