// The npm package in node against the JavaScript one-liners, on 8 MiB of
// random bytes (9 to 255), median of 5 runs:
//   node web/bench/package_bench.mjs build/web/web/npm
import path from "node:path";
import {pathToFileURL} from "node:url";

const {encode, decode} = await import(pathToFileURL(path.resolve(process.argv[2], "index.js")));
const size = 8 << 20;
const bytes = new Uint8Array(size);
let state = 12345;
for (let i = 0; i < size; ++i) {
  state ^= state << 13; state ^= state >>> 17; state ^= state << 5;
  bytes[i] = 9 + ((state >>> 0) % 247);
}
const notation = encode(bytes);
const joined = Array.from(bytes).join(", ");
const cases = {
  "encode, package": () => encode(bytes).length,
  "encode, Array.from(bytes).join(\", \")": () => ("CHR$(" + Array.from(bytes).join(", ") + ")").length,
  "decode, package": () => decode(notation).length,
  "decode, Uint8Array.from(s.split(\", \"), Number)": () => Uint8Array.from(joined.split(", "), Number).length,
};
for (const [name, work] of Object.entries(cases)) {
  const times = [];
  for (let run = 0; run < 5; ++run) {
    const start = performance.now();
    if (work() === 0) throw new Error(name + " produced nothing");
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  console.log(`| ${name} | ${times[2].toFixed(1)} ms |`);
}
