// The WebAssembly core's streaming converters, and the notation library's,
// for the worker and the tests.
"use strict";

// The most input bytes handed to the core at once: the core's own output for
// such a piece is then at most about five times as much.
export const CORE_PIECE = 1 << 20;

// The notation library's units, by the numbers the core's functions use.
const CORE_UNITS = ["bytes", "utf16", "codepoints"];

// Input that a notation refused: `offset` is the byte of the whole input,
// `line` and `column` (from 1, the column in characters) where it stands.
export class NotationRefusal extends Error {
  constructor(message, offset, line, column) {
    super(message);
    this.offset = offset;
    this.line = line;
    this.column = column;
  }
}

// Every notation of the library, in its order: [{name, units}], the first
// unit the notation's default.
export function coreNotations(core) {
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
export function detectNotation(core, bytes) {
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

// The most bytes that the core's own converter (chr$) gives for `size`
// bytes fed in pieces of CORE_PIECE: its bounds, from the core.
export function maxOutput(core, decode, size) {
  return core._GlyphmillMaxOutput(decode ? 1 : 0, size, CORE_PIECE);
}

// Copies `input` (bytes, or a string: its UTF-8) into memory of the core's
// that it allocates: {at, size}, `at` for the caller to free. A string of
// ASCII, as notation is, has a UTF-8 as long as itself: it is written
// straight into that memory, in one copy.
function inputInCore(core, input) {
  if (typeof input === "string") {
    const at = core._GlyphmillAlloc(Math.max(input.length, 1));
    if (at === 0) throw new RangeError("no memory for the conversion");
    // HEAPU8 is looked up after the allocation, which may have grown memory.
    const {read, written} = new TextEncoder().encodeInto(input, core.HEAPU8.subarray(at, at + input.length));
    if (read === input.length) return {at, size: written};
    core._GlyphmillFree(at);
    input = new TextEncoder().encode(input);
  }
  const at = core._GlyphmillAlloc(Math.max(input.length, 1));
  if (at === 0) throw new RangeError("no memory for the conversion");
  core.HEAPU8.set(input, at);
  return {at, size: input.length};
}

// The string of the ASCII bytes `view` (the core's notation), made with one
// copy into a string of one byte per character: in node by Buffer's latin1,
// which needs no look at the bytes (a tenth faster on 35 MB), elsewhere by
// TextDecoder, whose UTF-8 V8 also stores so once it finds only ASCII.
const utf8Decoder = new TextDecoder();
const nodeBuffer = typeof process === "object" && process.versions && process.versions.node ? globalThis.Buffer : null;
export function asciiText(view) {
  if (nodeBuffer) return nodeBuffer.from(view.buffer, view.byteOffset, view.length).toString("latin1");
  return utf8Decoder.decode(view);
}

export class CoreConverter {
  // `core`: the instantiated module; `decode`: false to encode, true to
  // decode; `notation`: null for the core's own (chr$), {name, unit, width,
  // literals} of the notation library (only name when decoding; width: lines
  // of about that many characters, literals: printable runs as string
  // literals, as glyphmill-cli's --width and --literals), or, to decode,
  // {detect: true} for the notation that the library finds as it reads
  // (readAs says which, once it has decided).
  constructor(core, decode, notation = null) {
    this.core = core;
    this.handle = 0;
    this.input = 0;
    if (notation === null) {
      this.handle = core._GlyphmillConverterNew(decode ? 1 : 0);
    } else if (notation.detect) {
      this.handle = core._GlyphmillNotationConverterNew(1, -1, -1, 0, 0);
    } else {
      const index = coreNotations(core).findIndex((n) => n.name === notation.name);
      if (index < 0) throw new Error(`unknown notation ${notation.name}`);
      const unit = notation.unit === undefined ? -1 : CORE_UNITS.indexOf(notation.unit);
      this.handle = core._GlyphmillNotationConverterNew(decode ? 1 : 0, index, unit, notation.width || 0,
                                                        notation.literals ? 1 : 0);
    }
    this.input = core._GlyphmillAlloc(CORE_PIECE);
    if (this.handle === 0 || this.input === 0) {
      this.close();
      throw new RangeError("no memory for the conversion");
    }
    const problem = this.core.UTF8ToString(this.core._GlyphmillConverterError(this.handle));
    if (problem) {
      this.close();
      throw new Error(problem);
    }
  }

  // From now on the encoder refuses bytes 0 to 8, which decoding chr$
  // gives back as 9, with a NotationRefusal at the first.
  keepBytes() {
    this.core._GlyphmillConverterKeepBytes(this.handle);
  }

  // Before the first feed: the core's decoder notes what it passes over
  // (notes()), or, with `recheck`, only checks that it passes over nothing
  // (exact()), which costs a fifth as much.
  noteDecode(recheck = false) {
    if (!this.core._GlyphmillConverterNoteDecode(this.handle, recheck ? 1 : 0)) {
      throw new RangeError("no memory for the conversion");
    }
  }

  // After finish, with noteDecode(true): whether the input was exactly the
  // core's encoding of what it gave ("CHR$(72, 105)", not "CHR$(72,105)").
  exact() {
    return this.core._GlyphmillConverterExact(this.handle) === 1;
  }

  // Converts the next bytes, in order, handing each piece of output to
  // `sink` as a view into the core's memory, valid only during the call.
  feed(bytes, sink) {
    for (let at = 0; at < bytes.length; at += CORE_PIECE) {
      const piece = bytes.subarray(at, at + CORE_PIECE);
      this.core.HEAPU8.set(piece, this.input);
      sink(this.output(this.core._GlyphmillConverterFeed(this.handle, this.input, piece.length)));
    }
  }

  // Converts all of `input` (bytes, or a string: its UTF-8) and ends the
  // text, in one call, and hands `sink` all that gives as one view into the
  // core's memory, valid only during the call: for a text that is all at
  // hand, whose result is read once. The core's memory grows to hold the
  // input and the output at once (and keeps that size for the next calls).
  whole(input, sink) {
    const {at, size} = inputInCore(this.core, input);
    let produced;
    try {
      produced = this.core._GlyphmillConverterWhole(this.handle, at, size);
    } finally {
      this.core._GlyphmillFree(at);
    }
    sink(this.output(produced));
  }

  // Hands `sink` what the end of the text adds: the closing parenthesis, or the last field.
  finish(sink) {
    sink(this.output(this.core._GlyphmillConverterFinish(this.handle)));
  }

  // After finish, with noteDecode, what the core's decode passed over: the one-line
  // summary ("1:8: ignored after the number 72: ...; hint: ..."), or with
  // `full` the first `full` notes and every hint, one to a line; "" when it
  // passed over nothing (and for every other converter).
  notes(full = 0) {
    const at = this.core._GlyphmillConverterNotes(this.handle, full);
    if (at === 0) throw new RangeError("no memory for the conversion");
    return this.core.UTF8ToString(at);
  }

  // The name of the notation found, with {detect: true}: null until decided.
  readAs() {
    const found = this.core._GlyphmillConverterReadAs(this.handle);
    return found < 0 ? null : this.core.UTF8ToString(this.core._GlyphmillNotationName(found));
  }

  // The notation that the notes' hint names, or "".
  likelyNotation() {
    return this.core.UTF8ToString(this.core._GlyphmillConverterLikelyNotation(this.handle));
  }

  close() {
    if (this.handle) this.core._GlyphmillConverterDelete(this.handle);
    if (this.input) this.core._GlyphmillFree(this.input);
    this.handle = 0;
    this.input = 0;
  }

  output(size) {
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

// A whole text through the core at once, into one array of the result's size.
export function convertWhole(core, decode, bytes) {
  const out = new Uint8Array(maxOutput(core, decode, bytes.length));
  let size = 0;
  const sink = (piece) => {
    out.set(piece, size);
    size += piece.length;
  };
  const converter = new CoreConverter(core, decode);
  try {
    converter.feed(bytes, sink);
    converter.finish(sink);
  } finally {
    converter.close();
  }
  return out.subarray(0, size);
}

// The pieces, `size` bytes in all, as one array.
export function joinPieces(parts, size) {
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// A whole text through a notation of the library at once.
export function convertWholeIn(core, decode, notation, bytes) {
  const parts = [];
  let size = 0;
  const sink = (piece) => {
    parts.push(piece.slice());
    size += piece.length;
  };
  const converter = new CoreConverter(core, decode, notation);
  try {
    converter.feed(bytes, sink);
    converter.finish(sink);
  } finally {
    converter.close();
  }
  return joinPieces(parts, size);
}
