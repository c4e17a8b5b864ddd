#include "glyphmill/box_commands.h"

#include <new>

#include "glyphmill/decode_codes.h"
#include "glyphmill/encode_text.h"

namespace glyphmill {
namespace {

using Conversion = std::function<std::string(std::string_view)>;

CommandResult RunConversion(BoxAccess& boxes, Box from, Box to, const Conversion& convert) {
  CommandResult result;
  try {
    std::string source;
    if (!boxes.ReadBox(from, source, result.error)) {
      result.status = CommandStatus::kUnconvertible;
      return result;
    }
    const std::string converted = convert(source);
    if (!boxes.WriteBox(to, converted, result.error)) result.status = CommandStatus::kUnconvertible;
  } catch (const std::bad_alloc&) {
    result.status = CommandStatus::kOutOfMemory;
    result.error.clear();
  }
  return result;
}

}  // namespace

CommandResult RunEncodeCommand(BoxAccess& boxes) {
  return RunConversion(boxes, Box::kUpper, Box::kLower, &EncodeText);
}

CommandResult RunDecodeCommand(BoxAccess& boxes) {
  return RunConversion(boxes, Box::kLower, Box::kUpper, &DecodeCodes);
}

CommandResult RunDecodeCommandWith(BoxAccess& boxes,
                                   const std::function<std::string(std::string_view)>& decode) {
  return RunConversion(boxes, Box::kLower, Box::kUpper, decode);
}

}  // namespace glyphmill
