// The WebAssembly core's streaming converters, and the notation library's,
// for the worker and the tests.
"use strict";

// The most input bytes handed to the core at once: the core's own output for
// such a piece is then at most about five times as much.
const CORE_PIECE = 1 << 20;

// The notation library's units, by the numbers the core's functions use.
const CORE_UNITS = ["bytes", "utf16", "codepoints"];

// Input that a notation refused: `offset` is the byte of the whole input,
// `line` and `column` (from 1, the column in characters) where it stands.
class NotationRefusal extends Error {
  constructor(message, offset, line, column) {
    super(message);
    this.offset = offset;
    this.line = line;
    this.column = column;
  }
}

// Every notation of the library, in its order: [{name, units}], the first
// unit the notation's default.
function CoreNotations(core) {
  const notations = [];
  for (let index = 0; index < core._GlyphmillNotationCount(); ++index) {
    const units = [];
    for (let u = core._GlyphmillNotationUnit(index, 0); u >= 0; u = core._GlyphmillNotationUnit(index, units.length)) {
      units.push(CORE_UNITS[u]);
    }
    notations.push({name: core.UTF8ToString(core._GlyphmillNotationName(index)), units});
  }
  return notations;
}

// The name of the notation whose reader reads all of `bytes`, or null.
function DetectNotation(core, bytes) {
  const at = core._GlyphmillAlloc(Math.max(bytes.length, 1));
  if (at === 0) throw new RangeError("no memory for the conversion");
  try {
    core.HEAPU8.set(bytes, at);
    const found = core._GlyphmillDetectNotation(at, bytes.length);
    if (found === -2) throw new RangeError("no memory for the conversion");
    return found < 0 ? null : core.UTF8ToString(core._GlyphmillNotationName(found));
  } finally {
    core._GlyphmillFree(at);
  }
}

class CoreConverter {
  // `core`: the instantiated module; `decode`: false to encode, true to
  // decode; `notation`: null for the core's own (chr$), or {name, unit} of
  // the notation library (unit ignored when decoding).
  constructor(core, decode, notation = null) {
    this.core = core;
    this.handle = 0;
    this.input = 0;
    if (notation === null) {
      this.handle = core._GlyphmillConverterNew(decode ? 1 : 0);
    } else {
      const index = CoreNotations(core).findIndex((n) => n.name === notation.name);
      if (index < 0) throw new Error(`unknown notation ${notation.name}`);
      const unit = notation.unit === undefined ? -1 : CORE_UNITS.indexOf(notation.unit);
      this.handle = core._GlyphmillNotationConverterNew(decode ? 1 : 0, index, unit);
    }
    this.input = core._GlyphmillAlloc(CORE_PIECE);
    if (this.handle === 0 || this.input === 0) {
      this.Close();
      throw new RangeError("no memory for the conversion");
    }
    const problem = this.core.UTF8ToString(this.core._GlyphmillConverterError(this.handle));
    if (problem) {
      this.Close();
      throw new Error(problem);
    }
  }

  // Converts the next bytes, in order, handing each piece of output to
  // `sink` as a view into the core's memory, valid only during the call.
  Feed(bytes, sink) {
    for (let at = 0; at < bytes.length; at += CORE_PIECE) {
      const piece = bytes.subarray(at, at + CORE_PIECE);
      this.core.HEAPU8.set(piece, this.input);
      sink(this.Output(this.core._GlyphmillConverterFeed(this.handle, this.input, piece.length)));
    }
  }

  // Hands `sink` what the end of the text adds: the closing parenthesis, or the last field.
  Finish(sink) {
    sink(this.Output(this.core._GlyphmillConverterFinish(this.handle)));
  }

  Close() {
    if (this.handle) this.core._GlyphmillConverterDelete(this.handle);
    if (this.input) this.core._GlyphmillFree(this.input);
    this.handle = 0;
    this.input = 0;
  }

  Output(size) {
    if (size === -2) {
      const {core, handle} = this;
      throw new NotationRefusal(core.UTF8ToString(core._GlyphmillConverterError(handle)),
                                core._GlyphmillConverterErrorOffset(handle) >>> 0,
                                core._GlyphmillConverterErrorLine(handle) >>> 0,
                                core._GlyphmillConverterErrorColumn(handle) >>> 0);
    }
    if (size < 0) throw new RangeError("no memory for the conversion");
    const at = this.core._GlyphmillConverterOutput(this.handle) >>> 0;
    // HEAPU8 is looked up anew: growing memory replaces it.
    return this.core.HEAPU8.subarray(at, at + size);
  }
}

// The most bytes that converting `size` bytes can give: five per byte when
// encoding ("255, ") and the frame; when decoding, half a byte per byte
// (each field but the last ends in ", ") and two for every piece's end.
function MaxOutput(decode, size) {
  const pieces = Math.ceil(size / CORE_PIECE) + 1;
  return decode ? Math.floor(size / 2) + 2 * pieces : 5 * size + 6;
}

// A whole text through the core at once, into one array of the result's size.
function ConvertWhole(core, decode, bytes) {
  const out = new Uint8Array(MaxOutput(decode, bytes.length));
  let size = 0;
  const sink = (piece) => {
    out.set(piece, size);
    size += piece.length;
  };
  const converter = new CoreConverter(core, decode);
  try {
    converter.Feed(bytes, sink);
    converter.Finish(sink);
  } finally {
    converter.Close();
  }
  return out.subarray(0, size);
}

// The pieces, `size` bytes in all, as one array.
function JoinPieces(parts, size) {
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// A whole text through a notation of the library at once.
function ConvertWholeIn(core, decode, notation, bytes) {
  const parts = [];
  let size = 0;
  const sink = (piece) => {
    parts.push(piece.slice());
    size += piece.length;
  };
  const converter = new CoreConverter(core, decode, notation);
  try {
    converter.Feed(bytes, sink);
    converter.Finish(sink);
  } finally {
    converter.Close();
  }
  return JoinPieces(parts, size);
}

if (typeof module !== "undefined") {
  module.exports = {
    CoreConverter, ConvertWhole, ConvertWholeIn, CoreNotations, DetectNotation, JoinPieces, NotationRefusal,
    CORE_PIECE,
  };
}
