#include "error_text.h"

#include <cstring>

namespace glyphmill::cli {

std::string Describe(const std::string& name, int error_number) {
  return name + ": " + std::strerror(error_number);
}

}  // namespace glyphmill::cli
