#pragma once
// The converter dialog's commands, free of any platform: read one box whole,
// convert, write the other box whole. Each front end implements BoxAccess
// over its own controls.

#include <functional>
#include <string>
#include <string_view>

namespace glyphmill {

enum class Box { kUpper, kLower };

class BoxAccess {
 public:
  virtual ~BoxAccess() = default;
  // The whole text of `box` as bytes. Returns false, with `error` set, when
  // the text cannot be turned into bytes; may throw std::bad_alloc.
  virtual bool ReadBox(Box box, std::string& bytes, std::string& error) = 0;
  // Replaces the whole text of `box` with `bytes`. Returns false, with
  // `error` set and the box unchanged, when the bytes cannot be shown.
  virtual bool WriteBox(Box box, std::string_view bytes, std::string& error) = 0;
};

enum class CommandStatus {
  kDone,          // the other box holds the result
  kOutOfMemory,   // no memory for the conversion; both boxes unchanged
  kUnconvertible  // a box text did not fit the byte encoding; both boxes unchanged
};

struct CommandResult {
  CommandStatus status = CommandStatus::kDone;
  std::string error;  // for kUnconvertible, says what and where
};

// Upper box -> EncodeText -> lower box.
CommandResult RunEncodeCommand(BoxAccess& boxes);
// Lower box -> DecodeCodes -> upper box.
CommandResult RunDecodeCommand(BoxAccess& boxes);
// The same through `decode`, which must give DecodeCodes' bytes: for a
// dialog whose decoder also notes what it passes over, in the same reading.
CommandResult RunDecodeCommandWith(BoxAccess& boxes,
                                   const std::function<std::string(std::string_view)>& decode);

}  // namespace glyphmill
