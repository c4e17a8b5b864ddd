// Glyphmill's core and notation library, compiled to WebAssembly, as an ES
// module for node 18+ and bundlers: the same converters as the browser page
// (core_api.js is the page's own module) and the same results as
// glyphmill-cli, bit for bit. Bytes are Uint8Array; a text given as a string
// is its UTF-8.
//   encode("abc") -> "CHR$(97, 98, 99)"
//   encode("ab", "vb") -> "Chr(97) & Chr(98)"
//   decode("String.fromCharCode(104, 105)", "auto") -> Uint8Array [104, 105]
//   decode("Chr(x)", "vb") -> throws NotationError (line 1, column 5)
//   scan("x = Chr(104) & Chr(105)", {path: "a.bas"}) -> [{line: 1, column: 5, text: "hi", ...}]
import GlyphmillCore from "./glyphmill-wasm.mjs";
import {asciiText, CoreConverter, coreNotations, joinPieces, NotationRefusal} from "./core_api.js";

const core = await GlyphmillCore();

// A notation's refusal: `line` and `column` (from 1) and `offset` (the byte
// of the whole input) of where it stands; the message is the reason.
export const NotationError = NotationRefusal;

// Every notation: [{name, units}], the first unit the notation's default.
export function notations() {
  return coreNotations(core);
}

function bytesOf(data) {
  if (typeof data === "string") return new TextEncoder().encode(data);
  if (data instanceof Uint8Array) return data;
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new TypeError("expected a string, a Uint8Array or an ArrayBuffer");
}

// A converter that takes its input in pieces split anywhere: feed(bytes)
// and finish() each return what they add (a Uint8Array).
class Converter {
  constructor(decode, notation, options) {
    // The core's own notation is ASCII.
    this.ascii = !decode && notation === "chr$" && !options.unit && !options.width && !options.literals;
    if (notation === "chr$" && !options.unit && !options.width && !options.literals) {
      this.converter = new CoreConverter(core, decode);
    } else if (decode && notation === "auto") {
      this.converter = new CoreConverter(core, true, {detect: true});
    } else {
      this.converter = new CoreConverter(core, decode, {name: notation, unit: options.unit, width: options.width,
                                                         literals: options.literals});
    }
  }

  run(work) {
    if (!this.converter.handle) throw new Error("the converter is finished or closed");
    const parts = [];
    let size = 0;
    try {
      work((view) => {
        parts.push(view.slice());
        size += view.length;
      });
    } catch (error) {
      this.close();
      throw error;
    }
    // One piece (a feed of up to a MiB, or a finish) is already a copy of its own.
    return parts.length === 1 ? parts[0] : joinPieces(parts, size);
  }

  feed(data) {
    return this.run((sink) => this.converter.feed(bytesOf(data), sink));
  }

  finish() {
    const out = this.run((sink) => this.converter.finish(sink));
    this.found = this.converter.readAs();
    this.close();
    return out;
  }

  // Frees the converter's memory; finish() does it too.
  close() {
    this.converter.close();
  }
}

// Text to notation `notation` ("chr$" unless given), in pieces.
//   options: {unit: "bytes" | "utf16" | "codepoints", width: lines of about
//   that many characters, literals: printable runs as string literals}
export class Encoder extends Converter {
  constructor(notation = "chr$", options = {}) {
    super(false, notation, options);
  }
}

// Notation `notation` ("chr$" unless given, "auto" for the one that reads
// the input) back to bytes, in pieces; readAs() names the notation found.
export class Decoder extends Converter {
  constructor(notation = "chr$") {
    super(true, notation, {});
  }

  readAs() {
    return this.converter.handle ? this.converter.readAs() : this.found || null;
  }
}

// Through `converter` at once, the result handed to `take` as a view of the
// core's memory: a string goes into that memory directly, and the result is
// read out once, rather than piece by piece and then joined.
function convertAll(converter, data, take) {
  try {
    converter.converter.whole(typeof data === "string" ? data : bytesOf(data), take);
  } finally {
    converter.close();
  }
}

// The notation of `data` (a string is its UTF-8), as a string.
export function encode(data, notation = "chr$", options = {}) {
  const encoder = new Encoder(notation, options);
  let text = "";
  convertAll(encoder, data, (view) => {
    text = encoder.ascii ? asciiText(view) : new TextDecoder().decode(view);
  });
  return text;
}

// The bytes that `text` (notation, as a string or its bytes) stands for.
export function decode(text, notation = "chr$") {
  let bytes = null;
  convertAll(new Decoder(notation), text, (view) => {
    bytes = view.slice();
  });
  return bytes;
}

// What the core's lenient reading of chr$ passes over in `text`: one line
// per note (at most `max`), then one per hint; [] for notation as written.
//   decodeNotes("CHR$(72,105)")[0] -> '1:8: ignored after the number 72: ",105"'
export function decodeNotes(text, max = 16) {
  const converter = new CoreConverter(core, true);
  try {
    converter.noteDecode();
    converter.feed(bytesOf(text), () => {});
    converter.finish(() => {});
    return converter.notes(max).split("\n").filter((line) => line !== "");
  } finally {
    converter.close();
  }
}

// The code expressions in source text, as glyphmill-cli scan finds them:
// each {offset, endOffset, line, column, endLine, endColumn (from 1, columns
// in characters), notation, codes, bytes (what it decodes to), text (the
// same as a string, or null when it is not UTF-8), partial (it went on with
// something not constant), cut}. `path` names the file (its extension tells
// the language); only what an analyst wants to see unless `all`.
export function scan(source, {path = "", all = false} = {}) {
  const bytes = bytesOf(source);
  const name = new TextEncoder().encode(path + "\0");
  const at = core._GlyphmillAlloc(Math.max(bytes.length, 1));
  const nameAt = core._GlyphmillAlloc(name.length);
  let result = 0;
  try {
    if (at === 0 || nameAt === 0) throw new RangeError("no memory for the scan");
    core.HEAPU8.set(bytes, at);
    core.HEAPU8.set(name, nameAt);
    result = core._GlyphmillScan(at, bytes.length, nameAt, all ? 1 : 0);
    if (result === 0) throw new RangeError("no memory for the scan");
    const names = notations().map((n) => n.name);
    const strict = new TextDecoder("utf-8", {fatal: true});
    const found = [];
    for (let i = 0; i < core._GlyphmillScanCount(result); ++i) {
      const field = (n) => core._GlyphmillScanField(result, i, n);
      const textAt = core._GlyphmillScanText(result, i) >>> 0;
      const decoded = core.HEAPU8.slice(textAt, textAt + (core._GlyphmillScanTextSize(result, i) >>> 0));
      let text = null;
      try {
        text = strict.decode(decoded);
      } catch {
        text = null;
      }
      found.push({
        offset: field(0), endOffset: field(1), line: field(2), column: field(3), endLine: field(4),
        endColumn: field(5), notation: names[field(6)], codes: field(7), bytes: decoded, text,
        partial: field(8) === 1, cut: field(9) === 1,
      });
    }
    return found;
  } finally {
    if (result) core._GlyphmillScanDelete(result);
    if (at) core._GlyphmillFree(at);
    if (nameAt) core._GlyphmillFree(nameAt);
  }
}
