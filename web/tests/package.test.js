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

for (const name of ["GLYPHMILL_NPM_DIR", "GLYPHMILL_CLI"]) {
  if (!process.env[name]) throw new Error(`set ${name} (see the top of ${import.meta.url})`);
}

// What the script in the user's folder does: every notation's default unit,
// a few random texts each, encoded and decoded, and a refusal.
const SCRIPT = `
import {encode, decode, decodeNotes, notations, NotationError, Encoder} from "glyphmill";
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
console.log(JSON.stringify({cases, streamed, refusal, notes: decodeNotes("CHR$(72,105)").length}));
`;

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
    const answer = JSON.parse(execFileSync(process.execPath, ["use.js"], {cwd: user, encoding: "utf8"}));
    assert.equal(answer.streamed, "String.fromCharCode(104, 105)");
    assert.deepEqual(answer.refusal, [1, 5]);
    assert.equal(answer.notes, 3);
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
