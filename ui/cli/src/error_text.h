#pragma once
// The one form of glyphmill-cli's messages for a failed system call.

#include <string>

namespace glyphmill::cli {

// "name: reason": Describe("in.txt", ENOENT) gives "in.txt: No such file or directory".
std::string Describe(const std::string& name, int error_number);

}  // namespace glyphmill::cli
