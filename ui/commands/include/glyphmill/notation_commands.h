#pragma once
// The dialog's commands in the notation a chooser names. A byte notation
// reads and writes the text box through `bytes` (the dialog's code page), a
// character notation through `text` (UTF-8); the notation box is read as
// UTF-8. With chr$ they are RunEncodeCommand and RunDecodeCommand exactly.

#include <optional>

#include "glyphmill/box_commands.h"
#include "glyphmill/notations/notation.h"

namespace glyphmill {

// Upper box -> notation `id` (its default unit, one line) -> lower box.
//   vb: "ab" -> Chr(97) & Chr(98)
CommandResult RunNotationEncodeCommand(BoxAccess& bytes, BoxAccess& text, notations::NotationId id);

// Lower box -> upper box, read in `id`, or in the notation DetectNotation
// finds when `id` is none; `read_as` is set to the notation read. A reader's
// refusal is kUnconvertible with its reason, both boxes unchanged.
//   none: "String.fromCharCode(104, 105)" -> "hi", read_as kJs
CommandResult RunNotationDecodeCommand(BoxAccess& bytes, BoxAccess& text,
                                       std::optional<notations::NotationId> id,
                                       notations::NotationId& read_as);

}  // namespace glyphmill
