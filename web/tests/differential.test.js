// The WebAssembly core that the page ships against the native core, through
// glyphmill-cli, on random texts and random notation: every byte the same.
//   GLYPHMILL_CORE_JS  the page's core (build/web/web/glyphmill-core.js)
//   GLYPHMILL_CLI      the native glyphmill-cli
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const {Random} = require("./seeded_random.js");
const {execFileSync} = require("node:child_process");

const {CoreConverter, ConvertWhole, CORE_PIECE} = require(path.join(__dirname, "..", "page", "core_api.js"));

for (const name of ["GLYPHMILL_CORE_JS", "GLYPHMILL_CLI"]) {
  if (!process.env[name]) throw new Error(`set ${name} (see the top of ${__filename})`);
}
const corePromise = require(path.resolve(process.env.GLYPHMILL_CORE_JS))();

function Native(command, input) {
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

function RandomNotation(random) {
  let text = "";
  const count = random(40);
  for (let i = 0; i < count; ++i) {
    text += random(8) === 0 ? String.fromCharCode(random(256)) : PIECES[random(PIECES.length)];
  }
  return Buffer.from(text, "latin1");
}

function RandomBytes(random, size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; ++i) bytes[i] = random(256);
  return bytes;
}

// Through the converter in pieces of random sizes, as the worker feeds it.
function ConvertInPieces(core, decode, bytes, random) {
  const converter = new CoreConverter(core, decode);
  const parts = [];
  const sink = (view) => parts.push(Buffer.from(view));
  try {
    for (let at = 0; at < bytes.length;) {
      const size = 1 + random(Math.min(bytes.length - at, 3 * CORE_PIECE));
      converter.Feed(bytes.subarray(at, at + size), sink);
      at += size;
    }
    converter.Finish(sink);
  } finally {
    converter.Close();
  }
  return new Uint8Array(Buffer.concat(parts));
}

test("encoding random texts gives the native bytes", async () => {
  const core = await corePromise;
  const random = Random(1);
  for (let i = 0; i < 150; ++i) {
    const bytes = RandomBytes(random, random(i < 100 ? 64 : 20000));
    assert.deepEqual(ConvertWhole(core, false, bytes), Native("encode", bytes), `case ${i}`);
  }
});

test("decoding random notation gives the native bytes", async () => {
  const core = await corePromise;
  const random = Random(2);
  for (let i = 0; i < 400; ++i) {
    const notation = RandomNotation(random);
    assert.deepEqual(ConvertWhole(core, true, notation), Native("decode", notation),
                     `notation ${JSON.stringify(notation.toString("latin1"))}`);
  }
});

test("texts of several megabytes, fed in pieces of any size, give the native bytes", async () => {
  const core = await corePromise;
  const random = Random(3);
  const text = RandomBytes(random, 3 * CORE_PIECE + 17);
  const notation = Native("encode", text);
  assert.deepEqual(ConvertInPieces(core, false, text, random), notation);
  const decoded = ConvertInPieces(core, true, notation, random);
  assert.deepEqual(decoded, Native("decode", notation));
  assert.deepEqual(decoded, text.map((byte) => Math.max(byte, 9)));
});

test("halves just off an integer round as in 64-bit precision, not as in double", async () => {
  // Both fields have 18 significant digits, all of which count. In double
  // they read as exact halves (97.5 and 254.5) and round to even: 98 and 254.
  // With a 64-bit significand they stay off the half.
  const core = await corePromise;
  const notation = Buffer.from("CHR$(97.4999999999999999, 254.500000000000001)", "latin1");
  assert.deepEqual(Array.from(ConvertWhole(core, true, notation)), [97, 255]);
});
