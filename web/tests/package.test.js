// The npm package as a user gets it: npm pack, npm install of the tarball
// into a folder of its own (offline), and a script there that imports it,
// whose results are glyphmill-cli's on random texts.
//   GLYPHMILL_NPM_DIR  the package's folder (build/web/web/npm)
//   GLYPHMILL_CLI      the native glyphmill-cli
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {execFileSync} from "node:child_process";
import {createHash} from "node:crypto";

for (const name of ["GLYPHMILL_NPM_DIR", "GLYPHMILL_CLI"]) {
  if (!process.env[name]) throw new Error(`set ${name} (see the top of ${import.meta.url})`);
}

// What the script in the user's folder does: every notation's default unit,
// a few random texts each, encoded and decoded, and a refusal.
const SCRIPT = `
import {encode, decode, decodeNotes, notations, NotationError, Encoder, scan} from "glyphmill";
let state = 7;
const random = (limit) => { state = (state * 1103515245 + 12345) % 2147483648; return state % limit; };
const cases = [];
for (const {name, units} of notations()) {
  for (let i = 0; i < 4; ++i) {
    const size = i === 0 ? 0 : 1 + random(200);
    const text = units[0] === "bytes" ? Uint8Array.from({length: size}, () => random(256))
      : new TextEncoder().encode(Array.from({length: size}, () => String.fromCodePoint(32 + random(0x3000))).join(""));
    const notation = encode(text, name);
    cases.push({name, text: Array.from(text), notation, back: Array.from(decode(notation, name))});
  }
}
const pieces = new Encoder("js");
const streamed = new TextDecoder().decode(Uint8Array.from([...pieces.feed("h"), ...pieces.feed("i"), ...pieces.finish()]));
let refusal = null;
try { decode("Chr(x)", "vb"); } catch (error) { refusal = error instanceof NotationError ? [error.line, error.column] : String(error); }
// Strings straight into the core's memory, and those that are not ASCII;
// megabytes, which grow that memory, checked by their hashes.
const {createHash} = await import("node:crypto");
const hash = (data) => createHash("sha256").update(data).digest("hex");
const strings = {utf8: encode("h\u00e9\u20ac"), lenient: Array.from(decode("\u00e9\u00e9\u00e9CHR$(104, 105)"))};
const big = Uint8Array.from({length: 3 << 20}, () => random(256));
(await import("node:fs")).writeFileSync("big.bin", big);
const bigNotation = encode(big);
const bigHashes = {notation: hash(bigNotation), back: hash(decode(bigNotation)),
                   backOfBytes: hash(decode(new TextEncoder().encode(bigNotation))), encodedAsText: hash(encode(bigNotation))};
const source = process.argv[2];
const found = scan(new Uint8Array(await (await import("node:fs")).promises.readFile(source)), {path: source})
  .map((f) => ({file: source, line: f.line, column: f.column, end: {line: f.endLine, column: f.endColumn},
                offset: f.offset, end_offset: f.endOffset, notation: f.notation, text: f.text,
                hex: Buffer.from(f.bytes).toString("hex"), codes: f.codes, cut: f.cut}));
console.log(JSON.stringify({cases, streamed, refusal, notes: decodeNotes("CHR$(72,105)").length, found, strings, bigHashes}));
`;

// The fields of `record` that `model` has, and "partial" when either has it.
function pick(record, model) {
  return Object.fromEntries(Object.keys(model).map((key) => [key, record[key]]));
}

test("the packed module, installed from its tarball, gives glyphmill-cli's results", () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "glyphmill-npm-"));
  try {
    const quiet = ["--offline", "--no-audit", "--no-fund", "--loglevel=error"];
    const tarball = execFileSync("npm", ["pack", path.resolve(process.env.GLYPHMILL_NPM_DIR), "--pack-destination", work, ...quiet],
                                 {cwd: work, encoding: "utf8"}).trim().split("\n").pop();
    assert.match(tarball, /^glyphmill-\d+\.\d+\.\d+\.tgz$/);
    const user = path.join(work, "user");
    fs.mkdirSync(user);
    fs.writeFileSync(path.join(user, "package.json"), JSON.stringify({name: "user", private: true, type: "module"}));
    execFileSync("npm", ["install", path.join(work, tarball), ...quiet], {cwd: user});
    fs.writeFileSync(path.join(user, "use.js"), SCRIPT);
    const source = path.join(user, "macro.bas");
    fs.writeFileSync(source, 'Sub A()\r\n  s = Chr(104) & Chr(105)\r\n  t = "x" & Chr(13) & Chr(10)\r\n  u = Chr(1' +
                     '18) & Chr(k)\r\nEnd Sub\r\n');
    const answer = JSON.parse(execFileSync(process.execPath, ["use.js", source], {cwd: user, encoding: "utf8"}));
    // Scan: what glyphmill-cli scan --json says of the same file, field for field.
    const native = execFileSync(process.env.GLYPHMILL_CLI, ["scan", "--json", source], {encoding: "utf8"})
      .trim().split("\n").map((line) => JSON.parse(line));
    assert.ok(native.length >= 2, JSON.stringify(native));
    assert.deepEqual(answer.found.map((f) => pick(f, native[0])), native.map((n) => pick(n, native[0])));
    assert.equal(answer.streamed, "String.fromCharCode(104, 105)");
    assert.deepEqual(answer.refusal, [1, 5]);
    assert.equal(answer.notes, 3);
    assert.equal(answer.strings.utf8, "CHR$(104, 195, 169, 226, 130, 172)");
    const lenient = execFileSync(process.env.GLYPHMILL_CLI, ["decode"], {input: Buffer.from("\u00e9\u00e9\u00e9CHR$(104, 105)")});
    assert.deepEqual(answer.strings.lenient, Array.from(lenient));
    const hash = (data) => createHash("sha256").update(data).digest("hex");
    const cli = (args, input) => execFileSync(process.env.GLYPHMILL_CLI, args, {input, maxBuffer: 1 << 30});
    const bigNotation = cli(["encode"], fs.readFileSync(path.join(user, "big.bin")));
    assert.equal(answer.bigHashes.notation, hash(bigNotation));
    const back = hash(cli(["decode"], bigNotation));
    assert.deepEqual([answer.bigHashes.back, answer.bigHashes.backOfBytes], [back, back]);
    assert.equal(answer.bigHashes.encodedAsText, hash(cli(["encode"], bigNotation)));
    for (const row of answer.cases) {
      const text = Uint8Array.from(row.text);
      const native = execFileSync(process.env.GLYPHMILL_CLI, ["encode", "--notation", row.name], {input: text});
      assert.equal(row.notation, native.toString("latin1"), `${row.name}: ${row.text.length} bytes`);
      const back = execFileSync(process.env.GLYPHMILL_CLI, ["decode", "--notation", row.name], {input: Buffer.from(row.notation, "latin1")});
      assert.deepEqual(row.back, Array.from(back), `${row.name} decoded`);
    }
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
});
