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

if (typeof module !== "undefined") module.exports = {CoreConverter, ConvertWhole, CORE_PIECE};
