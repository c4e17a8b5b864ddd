#include "glyphmill/notation_commands.h"

#include <new>
#include <string>
#include <string_view>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"

namespace glyphmill {
namespace {

// Why no notation reads the lower box, and where the reader that read
// furthest stopped.
std::string NoNotationReads(std::string_view notation) {
  notations::AutoDecoder automatic;
  std::string out;
  try {
    automatic.Feed(notation, out);
    automatic.Finish(out);
  } catch (const notations::NotationError& error) {
    return "Lower box, " + error.Describe();
  }
  return "No notation reads the lower box whole";
}

bool CountsBytes(notations::NotationId id) {
  return notations::NotationUnits(id).front() == notations::Unit::kBytes;
}

CommandResult Unconvertible(std::string error) {
  return {CommandStatus::kUnconvertible, std::move(error)};
}

}  // namespace

CommandResult RunNotationEncodeCommand(BoxAccess& bytes, BoxAccess& text,
                                       notations::NotationId id) {
  if (id == notations::NotationId::kChrDollar) return RunEncodeCommand(bytes);
  CommandResult result;
  try {
    BoxAccess& source = CountsBytes(id) ? bytes : text;
    std::string input;
    if (!source.ReadBox(Box::kUpper, input, result.error)) {
      result.status = CommandStatus::kUnconvertible;
      return result;
    }
    notations::EncodeOptions options;
    options.notation = id;
    const std::string written = notations::Encode(input, options);
    if (!text.WriteBox(Box::kLower, written, result.error)) {
      result.status = CommandStatus::kUnconvertible;
    }
  } catch (const notations::EncodeError& error) {
    return Unconvertible("Upper box, " + error.Describe());
  } catch (const std::bad_alloc&) {
    return {CommandStatus::kOutOfMemory, {}};
  }
  return result;
}

CommandResult RunNotationDecodeCommand(BoxAccess& bytes, BoxAccess& text,
                                       std::optional<notations::NotationId> id,
                                       notations::NotationId& read_as) {
  if (id == notations::NotationId::kChrDollar) {
    read_as = *id;
    return RunDecodeCommand(bytes);
  }
  CommandResult result;
  try {
    std::string notation;
    if (!text.ReadBox(Box::kLower, notation, result.error)) {
      result.status = CommandStatus::kUnconvertible;
      return result;
    }
    if (!id) {
      id = notations::DetectNotation(notation);
      if (!id) return Unconvertible(NoNotationReads(notation));
      if (*id == notations::NotationId::kChrDollar) {
        read_as = *id;
        return RunDecodeCommand(bytes);
      }
    }
    read_as = *id;
    const std::string decoded = notations::Decode(notation, *id);
    BoxAccess& target = CountsBytes(*id) ? bytes : text;
    if (!target.WriteBox(Box::kUpper, decoded, result.error)) {
      result.status = CommandStatus::kUnconvertible;
    }
  } catch (const notations::DecodeError& error) {
    return Unconvertible("Lower box, " + DescribePlace(error.Place()) + ": " +
                         std::string(notations::NotationName(*id)) + " reader: " + error.what());
  } catch (const std::bad_alloc&) {
    return {CommandStatus::kOutOfMemory, {}};
  }
  return result;
}

}  // namespace glyphmill
