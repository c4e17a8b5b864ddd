// The WebAssembly core that the page ships against the native core, through
// glyphmill-cli, on random texts and random notation: every byte the same.
//   GLYPHMILL_CORE_JS  the page's core (build/web/web/glyphmill-core.js)
//   GLYPHMILL_CLI      the native glyphmill-cli
import test from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {createRequire} from "node:module";
import {seededRandom} from "./seeded_random.js";
import {execFileSync} from "node:child_process";

import {CoreConverter, convertWhole, CORE_PIECE, NotationRefusal} from "../page/core_api.js";

for (const name of ["GLYPHMILL_CORE_JS", "GLYPHMILL_CLI"]) {
  if (!process.env[name]) throw new Error(`set ${name} (see the top of ${import.meta.url})`);
}
// The core's glue is not a module: it is loaded as node loads scripts.
const corePromise = createRequire(import.meta.url)(path.resolve(process.env.GLYPHMILL_CORE_JS))();

function runNative(command, input) {
  return new Uint8Array(execFileSync(process.env.GLYPHMILL_CLI, [command], {input, maxBuffer: 1 << 30}));
}

// Pieces that notation and its edge cases are made of.
const PIECES = [
  "CHR$(", ")", ", ", ",", " ", "\t", "\n", "\r", "C", "H", "R", "$", "(",
  "0", "1", "9", "97", "255", "256", "-", "+", ".", "5", "e", "E", "d", "D", "e-", "E+4932", "e-4933",
  "&", "&h", "&H", "&o", "&q", "&b", "&B", "F", "FFFF", "FFFFFFFF", "0FFFF", "%", "&&", "?", "??",
  "97.5", "98.5", "-0.5", "8.5", "254.5", "255.5", "1e2", "12345678901234567890",
  "97.4999999999999999", "254.500000000000001", "0.0000000000000000000097e21", "1e4932",
  "&HFFFFFFFFFFFFFFFF?",
];

function randomNotation(random) {
  let text = "";
  const count = random(40);
  for (let i = 0; i < count; ++i) {
    text += random(8) === 0 ? String.fromCharCode(random(256)) : PIECES[random(PIECES.length)];
  }
  return Buffer.from(text, "latin1");
}

function randomBytes(random, size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; ++i) bytes[i] = random(256);
  return bytes;
}

// Through the converter in pieces of random sizes, as the worker feeds it.
function convertInPieces(core, decode, bytes, random) {
  const converter = new CoreConverter(core, decode);
  const parts = [];
  const sink = (view) => parts.push(Buffer.from(view));
  try {
    for (let at = 0; at < bytes.length;) {
      const size = 1 + random(Math.min(bytes.length - at, 3 * CORE_PIECE));
      converter.feed(bytes.subarray(at, at + size), sink);
      at += size;
    }
    converter.finish(sink);
  } finally {
    converter.close();
  }
  return new Uint8Array(Buffer.concat(parts));
}

test("encoding random texts gives the native bytes", async () => {
  const core = await corePromise;
  const random = seededRandom(1);
  for (let i = 0; i < 150; ++i) {
    const bytes = randomBytes(random, random(i < 100 ? 64 : 20000));
    assert.deepEqual(convertWhole(core, false, bytes), runNative("encode", bytes), `case ${i}`);
  }
});

test("decoding random notation gives the native bytes", async () => {
  const core = await corePromise;
  const random = seededRandom(2);
  for (let i = 0; i < 400; ++i) {
    const notation = randomNotation(random);
    assert.deepEqual(convertWhole(core, true, notation), runNative("decode", notation),
                     `notation ${JSON.stringify(notation.toString("latin1"))}`);
  }
});

test("texts of several megabytes, fed in pieces of any size, give the native bytes", async () => {
  const core = await corePromise;
  const random = seededRandom(3);
  const text = randomBytes(random, 3 * CORE_PIECE + 17);
  const notation = runNative("encode", text);
  assert.deepEqual(convertInPieces(core, false, text, random), notation);
  const decoded = convertInPieces(core, true, notation, random);
  assert.deepEqual(decoded, runNative("decode", notation));
  assert.deepEqual(decoded, text.map((byte) => Math.max(byte, 9)));
});

test("halves just off an integer round as in 64-bit precision, not as in double", async () => {
  // Both fields have 18 significant digits, all of which count. In double
  // they read as exact halves (97.5 and 254.5) and round to even: 98 and 254.
  // With a 64-bit significand they stay off the half.
  const core = await corePromise;
  const notation = Buffer.from("CHR$(97.4999999999999999, 254.500000000000001)", "latin1");
  assert.deepEqual(Array.from(convertWhole(core, true, notation)), [97, 255]);
});

// Whether the decode passed over nothing, checked beside it, fed in the given pieces.
function readsExactly(core, pieces) {
  const converter = new CoreConverter(core, true);
  try {
    converter.noteDecode(true);
    for (const piece of pieces) converter.feed(Buffer.from(piece, "latin1"), () => {});
    converter.finish(() => {});
    return converter.exact();
  } finally {
    converter.close();
  }
}

test("the check beside the decode tells the core's own notation from anything it reads leniently", async () => {
  const core = await corePromise;
  const rows = [
    ["the core's notation", "CHR$(72, 105)", true],
    ["empty", "", true],
    ["no blank after the comma", "CHR$(72,105)", false],
    ["a line break after it", "CHR$(72, 105)\n", false],
    ["not closed", "CHR$(72, 105", false],
    ["closed twice", "CHR$(72, 105))", false],
    ["a code below 9", "CHR$(0)", false],
    ["lower case", "chr$(72)", false],
  ];
  for (const [name, text, exact] of rows) {
    assert.equal(readsExactly(core, [text]), exact, name);
    // Cut at every point: the same answer.
    for (let cut = 0; cut <= text.length; ++cut) {
      assert.equal(readsExactly(core, [text.slice(0, cut), text.slice(cut)]), exact, `${name}, cut at ${cut}`);
    }
  }
  // Megabytes of the core's notation in random pieces, then its last blank left out.
  const random = seededRandom(4);
  const text = randomBytes(random, 2 * CORE_PIECE).map((byte) => Math.max(byte, 9));
  const notation = Buffer.from(convertWhole(core, false, text)).toString("latin1");
  const pieces = (s) => {
    const out = [];
    for (let at = 0; at < s.length;) {
      const size = 1 + random(CORE_PIECE);
      out.push(s.slice(at, at + size));
      at += size;
    }
    return out;
  };
  assert.equal(readsExactly(core, pieces(notation)), true);
  const at = notation.lastIndexOf(", ");
  assert.equal(readsExactly(core, pieces(notation.slice(0, at + 1) + notation.slice(at + 2))), false);
});

// The refusal of the core's encoder that keeps bytes, fed in the given pieces:
// "line L, column C: reason", or null when it took the text.
function keptBytesRefusal(core, pieces) {
  const converter = new CoreConverter(core, false);
  try {
    converter.keepBytes();
    for (const piece of pieces) converter.feed(Buffer.from(piece, "utf8"), () => {});
    converter.finish(() => {});
    return null;
  } catch (error) {
    if (!(error instanceof NotationRefusal)) throw error;
    return `line ${error.line}, column ${error.column}: ${error.message}`;
  } finally {
    converter.close();
  }
}

test("bytes below 9 are refused where and in the words glyphmill-cli refuses them", async () => {
  const core = await corePromise;
  const texts = ["ab\ncd\x01e", "\x00", "h\u00e9\u20ac\x08", "a\r\nb\rc\x07", "\t\n\x02\x03", "kept\t\n"];
  for (const text of texts) {
    let native = null;
    try {
      execFileSync(process.env.GLYPHMILL_CLI, ["encode", "--codepage", "UTF-8"], {input: text, stdio: "pipe"});
    } catch (error) {
      native = error.stderr.toString().trim().replace(/^glyphmill-cli: standard input: /, "");
    }
    for (let cut = 0; cut <= text.length; ++cut) {
      assert.equal(keptBytesRefusal(core, [text.slice(0, cut), text.slice(cut)]), native,
                   `${JSON.stringify(text)}, cut at ${cut}`);
    }
  }
});
