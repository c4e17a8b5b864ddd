#include "glyphmill/notation_commands.h"

#include <new>
#include <string>
#include <string_view>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/encode.h"

namespace glyphmill {
namespace {

// The lower box's notation read in `id`, or, when `id` is none, in the
// notation AutoDecoder finds, which `id` is then set to (when it decided
// before a refusal too). Throws DecodeError.
std::string ReadNotation(std::string_view notation, std::optional<notations::NotationId>& id) {
  if (id) return notations::Decode(notation, *id);
  notations::AutoDecoder automatic;
  std::string out;
  try {
    automatic.Feed(notation, out);
    automatic.Finish(out);
  } catch (const notations::DecodeError&) {
    id = automatic.Notation();
    throw;
  }
  id = automatic.Notation();
  return out;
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
    const std::string decoded = ReadNotation(notation, id);
    read_as = *id;
    if (*id == notations::NotationId::kChrDollar) return RunDecodeCommand(bytes);
    BoxAccess& target = CountsBytes(*id) ? bytes : text;
    if (!target.WriteBox(Box::kUpper, decoded, result.error)) {
      result.status = CommandStatus::kUnconvertible;
    }
  } catch (const notations::DecodeError& error) {
    return Unconvertible("Lower box, " + DescribePlace(error.Place()) + ": " +
                         notations::RefusalReason(error, id));
  } catch (const std::bad_alloc&) {
    return {CommandStatus::kOutOfMemory, {}};
  }
  return result;
}

}  // namespace glyphmill
