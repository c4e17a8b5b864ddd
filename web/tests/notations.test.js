// The notation library as the page ships it (WebAssembly) against the native
// one, through glyphmill-cli: every notation and unit, random texts encoded
// and decoded, hand-written variants and refusals, and detection.
//   GLYPHMILL_CORE_JS  the page's core (build/web/web/glyphmill-core.js)
//   GLYPHMILL_CLI      the native glyphmill-cli
import test from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {createRequire} from "node:module";
import {seededRandom} from "./seeded_random.js";
import {spawnSync} from "node:child_process";

import {convertWholeIn, coreNotations, detectNotation, NotationRefusal} from "../page/core_api.js";
import {notationChoices} from "../page/notations.js";

for (const name of ["GLYPHMILL_CORE_JS", "GLYPHMILL_CLI"]) {
  if (!process.env[name]) throw new Error(`set ${name} (see the top of ${import.meta.url})`);
}
// The core's glue is not a module: it is loaded as node loads scripts.
const corePromise = createRequire(import.meta.url)(path.resolve(process.env.GLYPHMILL_CORE_JS))();

// glyphmill-cli's answer: {bytes} on success, {refused: its message} otherwise.
function runNative(args, input) {
  const run = spawnSync(process.env.GLYPHMILL_CLI, args, {input, maxBuffer: 1 << 30});
  if (run.error) throw run.error;
  const stderr = run.stderr.toString("utf8");
  if (run.status !== 0) return {refused: stderr};
  return {bytes: new Uint8Array(run.stdout), stderr};
}

// The wasm library's answer, in the same form.
function runWasm(core, decode, notation, input) {
  try {
    return {bytes: convertWholeIn(core, decode, notation, input)};
  } catch (error) {
    if (error instanceof NotationRefusal) return {refused: error.message};
    throw error;
  }
}

// Both refuse, glyphmill-cli with the library's own words, or both give the same bytes.
function assertSame(wasm, native, what) {
  if (native.refused !== undefined || wasm.refused !== undefined) {
    assert.ok(native.refused !== undefined && wasm.refused !== undefined,
              `${what}: wasm ${JSON.stringify(wasm.refused)}, native ${JSON.stringify(native.refused)}`);
    assert.ok(native.refused.includes(wasm.refused), `${what}: ${wasm.refused} / ${native.refused}`);
    return;
  }
  assert.deepEqual(wasm.bytes, native.bytes, what);
}

// seededRandom bytes, or random UTF-8 text (ASCII, controls, line breaks, two-,
// three- and four-byte characters, no surrogates) for a unit of characters.
function randomText(random, unit, size) {
  if (unit === "bytes") return Uint8Array.from({length: size}, () => random(256));
  let text = "";
  for (let i = 0; i < size; ++i) {
    const kind = random(6);
    const code = kind === 0 ? random(32) : kind === 1 ? 0x80 + random(0x780)
      : kind === 2 ? 0xe000 + random(0x2000) : kind === 3 ? 0x10000 + random(0x100000) : 32 + random(95);
    text += kind === 4 && random(2) === 0 ? "\r\n" : String.fromCodePoint(code);
  }
  return new TextEncoder().encode(text);
}

const EDITS = ["(", ")", " ", ",", ", ", "+", "&", "&H", "0x", "x", "1", "99", "\"", "'", "\\", "_\r\n", "Chr(", "-"];

// `notation` with a few random edits: what a hand or a damaged file makes of it.
function editNotation(random, notation) {
  let text = Buffer.from(notation).toString("latin1");
  for (let n = 1 + random(3); n > 0; --n) {
    const at = random(text.length + 1);
    text = random(2) === 0 ? text.slice(0, at) + text.slice(at + 1) : text.slice(0, at) + EDITS[random(EDITS.length)] + text.slice(at);
  }
  return Buffer.from(text, "latin1");
}

function unitArgs(choice) {
  return ["--notation", choice.name, "--unit", choice.unit];
}

// The chooser's entries, as the page makes them from the core.
async function choicesOfCore() {
  return notationChoices(coreNotations(await corePromise));
}

test("the chooser offers every notation and unit of the library once, defaults first", async () => {
  // value, label, what the buttons call it
  const expected = [
    ["chr$", "chr$", "CHR$"], ["basic", "basic", "BASIC"], ["vb", "vb", "VB"], ["vb utf16", "vb (UTF-16)", "VB"],
    ["js", "js", "JS"], ["python", "python", "Python"], ["python codepoints", "python (code points)", "Python"],
    ["c", "c", "C"], ["csharp", "csharp", "C#"], ["csharp utf16", "csharp (UTF-16)", "C#"],
    ["powershell", "powershell", "PowerShell"], ["sql", "sql", "SQL"], ["sql-pipes", "sql-pipes", "SQL"],
    ["html", "html", "HTML"], ["decimal", "decimal", "decimal"], ["hex", "hex", "hex"],
  ];
  assert.deepEqual((await choicesOfCore()).map((c) => [c.value, c.label, c.short]), expected);
});

test("every notation and unit encodes random texts as glyphmill-cli does, and reads them back alike", async () => {
  const core = await corePromise;
  const random = seededRandom(11);
  for (const choice of await choicesOfCore()) {
    for (let i = 0; i < 6; ++i) {
      const text = randomText(random, choice.unit, i === 0 ? 0 : random(i < 5 ? 40 : 3000));
      const what = `${choice.name} ${choice.unit}, text ${i}`;
      const native = runNative(["encode", ...unitArgs(choice)], text);
      assert.equal(native.refused, undefined, what);
      const wasm = runWasm(core, false, choice, text);
      assertSame(wasm, native, `${what}, encoded`);
      const decoded = runWasm(core, true, {name: choice.name}, wasm.bytes);
      assertSame(decoded, runNative(["decode", "--notation", choice.name], wasm.bytes), `${what}, decoded`);
      // Every notation but chr$ (which reads 0 to 8 as 9) gives the text back.
      if (choice.name !== "chr$") assert.deepEqual(decoded.bytes, text, `${what}, round trip`);
    }
  }
});

test("edited notation decodes as glyphmill-cli decodes it, or both refuse it alike", async () => {
  const core = await corePromise;
  const random = seededRandom(12);
  let refusals = 0;
  for (const choice of await choicesOfCore()) {
    for (let i = 0; i < 12; ++i) {
      const written = convertWholeIn(core, false, choice, randomText(random, choice.unit, 1 + random(12)));
      const edited = editNotation(random, written);
      const wasm = runWasm(core, true, {name: choice.name}, edited);
      if (wasm.refused !== undefined) ++refusals;
      assertSame(wasm, runNative(["decode", "--notation", choice.name], edited),
                 `${choice.name}: ${JSON.stringify(edited.toString("latin1"))}`);
    }
  }
  assert.ok(refusals > 20, `only ${refusals} edited inputs were refused: the edits test little`);
});

test("a refusal is placed by line and column as glyphmill-cli places it", async () => {
  const core = await corePromise;
  const input = Buffer.from("s = \"\u20ac\" & _\r\n  Chr(x)", "utf8");
  let refusal;
  try {
    convertWholeIn(core, true, {name: "vb"}, input);
  } catch (error) {
    refusal = error;
  }
  assert.ok(refusal instanceof NotationRefusal, String(refusal));
  assert.deepEqual([refusal.line, refusal.column], [2, 7]);
  const native = runNative(["decode", "--notation", "vb"], input);
  assert.ok(native.refused.includes("line 2, column 7: read as vb: " + refusal.message), native.refused);
});

test("detection names the notation that glyphmill-cli's auto reads", async () => {
  const core = await corePromise;
  const rows = [
    ["CHR$(72, 105)", "chr$"],
    ["CHR$(65) + CHR$(66)", "basic"],
    ["Chr(104) & Chr(105)", "vb"],
    ["String.fromCharCode(0x30 + 56, 105)", "js"],
    ["bytes([104, 105])", "python"],
    ["&#104;&#105;", "html"],
    ["CHAR(104) + CHAR(105)", "sql"],
    // The sql reader reads Oracle's form too, and the earlier notation wins.
    ["CHR(104) || CHR(105)", "sql"],
    ["104, 105", "decimal"],
    ["68 69", "hex"],
    ["/etc/passwd", null],
    // What chr$ reads passing over nothing: the list without its ")", and no text.
    ["CHR$(72, 105", "chr$"],
    ["", "chr$"],
  ];
  for (const [input, expected] of rows) {
    const bytes = Buffer.from(input);
    assert.equal(detectNotation(core, bytes), expected, input);
    const native = runNative(["decode", "--notation", "auto"], bytes);
    if (expected === null) {
      assert.notEqual(native.refused, undefined, input);
    } else {
      assert.match(native.stderr, new RegExp(`read as ${expected.replace("$", "\\$")} `), input);
    }
  }
});

test("a unit that a notation does not count in is refused when the converter is made", async () => {
  const core = await corePromise;
  assert.throws(() => convertWholeIn(core, false, {name: "js", unit: "bytes"}, new Uint8Array(0)),
                /js does not count in bytes; it counts in utf16/);
});
