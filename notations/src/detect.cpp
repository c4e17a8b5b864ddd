#include "glyphmill/notations/detect.h"

namespace glyphmill::notations {

std::optional<NotationId> DetectNotation(std::string_view /*input*/) { return std::nullopt; }

}  // namespace glyphmill::notations
