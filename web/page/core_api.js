// The WebAssembly core's streaming converters, for the worker and the tests.
"use strict";

// The most input bytes handed to the core at once: the core's own output for
// such a piece is then at most about five times as much.
const CORE_PIECE = 1 << 20;

class CoreConverter {
  // `core`: the instantiated module; `decode`: false to encode, true to decode.
  constructor(core, decode) {
    this.core = core;
    this.handle = core._GlyphmillConverterNew(decode ? 1 : 0);
    this.input = core._GlyphmillAlloc(CORE_PIECE);
    if (this.handle === 0 || this.input === 0) {
      this.Close();
      throw new RangeError("no memory for the conversion");
    }
  }

  // The conversion of the next bytes, in order, as a fresh array.
  Feed(bytes) {
    const parts = [];
    for (let at = 0; at < bytes.length; at += CORE_PIECE) {
      const piece = bytes.subarray(at, at + CORE_PIECE);
      this.core.HEAPU8.set(piece, this.input);
      parts.push(this.Output(this.core._GlyphmillConverterFeed(this.handle, this.input, piece.length)));
    }
    return parts.length === 1 ? parts[0] : JoinBytes(parts);
  }

  // What the end of the text adds: the closing parenthesis, or the last field.
  Finish() {
    return this.Output(this.core._GlyphmillConverterFinish(this.handle));
  }

  Close() {
    if (this.handle) this.core._GlyphmillConverterDelete(this.handle);
    if (this.input) this.core._GlyphmillFree(this.input);
    this.handle = 0;
    this.input = 0;
  }

  Output(size) {
    if (size < 0) throw new RangeError("no memory for the conversion");
    const at = this.core._GlyphmillConverterOutput(this.handle) >>> 0;
    // HEAPU8 is looked up anew: growing memory replaces it.
    return this.core.HEAPU8.slice(at, at + size);
  }
}

function JoinBytes(parts) {
  let size = 0;
  for (const part of parts) size += part.length;
  const joined = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

// A whole text through the core at once.
function ConvertWhole(core, decode, bytes) {
  const converter = new CoreConverter(core, decode);
  try {
    return JoinBytes([converter.Feed(bytes), converter.Finish()]);
  } finally {
    converter.Close();
  }
}

if (typeof module !== "undefined") module.exports = {CoreConverter, ConvertWhole, JoinBytes, CORE_PIECE};
