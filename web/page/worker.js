// The page's worker: every conversion runs here, off the page's thread, in
// pieces, with progress. Runs after code_pages.js, box_text.js, core_api.js
// and the core's glue (GlyphmillCore) in the same worker script.
//
// Request: {id, op: "encode" | "decode" | "text" | "bytes", page, input, showLimit, preview}
//   input: {text} (a box's text) or {blob} (bytes, a file or a held result);
//   "text" turns bytes into box text as UTF-8, for the clipboard, and
//   "bytes" box text (of request.box) into bytes, for saving.
// Answers: {id, type: "progress", done, total}, then {id, type: "error", message}
//   or {id, type: "done", blob, size, text, whole}: `blob` holds the result's
//   bytes, `text` its box text, whole or the first `preview` bytes' worth.
"use strict";

// Bytes read from a blob at once.
const READ_PIECE = 4 << 20;
// Least time between two progress answers, in ms.
const PROGRESS_INTERVAL = 50;

const corePromise = GlyphmillCore();

class Failure extends Error {}

// The bytes of the request's input, piece by piece.
async function* InputPieces(input, page, box) {
  if (input.blob === undefined) {
    const result = BoxTextToBytes(input.text, page);
    if (result.error) throw new Failure(BoxTextFailure(box, input.text, result.error));
    yield result.bytes;
    return;
  }
  for (let at = 0; at < input.blob.size; at += READ_PIECE) {
    yield new Uint8Array(await input.blob.slice(at, at + READ_PIECE).arrayBuffer());
  }
}

function InputSize(input) {
  return input.blob === undefined ? input.text.length : input.blob.size;
}

// Collects result bytes: all of them as a Blob, and the first `keep` as an array.
class ResultBytes {
  constructor(keep) {
    this.parts = [];
    this.size = 0;
    this.head = new Uint8Array(keep);
    this.headSize = 0;
  }

  Add(bytes) {
    if (bytes.length === 0) return;
    const room = this.head.length - this.headSize;
    if (room > 0) {
      const taken = bytes.subarray(0, room);
      this.head.set(taken, this.headSize);
      this.headSize += taken.length;
    }
    this.parts.push(bytes);
    this.size += bytes.length;
  }

  Blob() {
    return new Blob(this.parts, {type: "application/octet-stream"});
  }
}

function ReportProgress(id, state, done, total) {
  const now = performance.now();
  if (now - state.last < PROGRESS_INTERVAL) return;
  state.last = now;
  postMessage({id, type: "progress", done, total});
}

async function Convert(request) {
  const core = await corePromise;
  const page = CodePageNamed(request.page);
  const decode = request.op === "decode";
  const total = InputSize(request.input);
  const result = new ResultBytes(Math.max(request.showLimit, request.preview) + 1);
  const converter = new CoreConverter(core, decode);
  const progress = {last: performance.now()};
  // Decoded bytes must all show in the box: they go through the box text
  // rules as they come, and the first part of the text is kept for showing.
  const boxText = decode ? BytesToBoxText(page) : null;
  let shown = "";
  let failure = null;
  const take = (text) => {
    if (text.error) {
      failure = text.error;
    } else if (shown.length <= request.showLimit) {
      shown += text.text;
    }
  };
  const check = (view) => {
    const bytes = view.slice();  // the view is the core's memory, reused by the next call
    if (boxText && !failure) take(boxText.Feed(bytes));
    result.Add(bytes);
  };
  let done = 0;
  try {
    for await (const piece of InputPieces(request.input, page, decode ? "lower" : "upper")) {
      for (let at = 0; at < piece.length; at += CORE_PIECE) {
        const part = piece.subarray(at, at + CORE_PIECE);
        converter.Feed(part, check);
        done += request.input.blob === undefined ? Math.round((part.length / piece.length) * total) : part.length;
        ReportProgress(request.id, progress, Math.min(done, total), total);
      }
    }
    converter.Finish(check);
  } finally {
    converter.Close();
  }
  if (boxText && !failure) take(boxText.Finish());
  if (failure) throw new Failure(`Code ${failure.index + 1} of the lower box: ${failure.message}`);
  const whole = result.size <= request.showLimit;
  if (!decode) shown = BytesToText(result.head.subarray(0, result.headSize), page).text;  // notation: ASCII
  return {blob: result.Blob(), size: result.size, text: whole ? shown : shown.slice(0, request.preview), whole};
}

// A held text as bytes in the code page, for saving.
async function ToBytes(request) {
  const parts = [];
  for await (const piece of InputPieces(request.input, CodePageNamed(request.page), request.box)) parts.push(piece);
  const blob = new Blob(parts, {type: "application/octet-stream"});
  return {blob, size: blob.size, text: "", whole: false};
}

// Bytes as box text in UTF-8, for the clipboard.
async function ToText(request) {
  const page = CodePageNamed(request.page);
  const converter = BytesToBoxText(page);
  const encoder = new TextEncoder();
  const parts = [];
  const total = request.input.blob.size;
  const progress = {last: performance.now()};
  let done = 0;
  for await (const piece of InputPieces(request.input, page, "upper")) {
    const text = converter.Feed(piece);
    if (text.error) throw new Failure(text.error.message);
    parts.push(encoder.encode(text.text));
    done += piece.length;
    ReportProgress(request.id, progress, done, total);
  }
  parts.push(encoder.encode(converter.Finish().text));
  const blob = new Blob(parts, {type: "text/plain"});
  return {blob, size: blob.size, text: "", whole: false};
}

onmessage = async (event) => {
  const request = event.data;
  try {
    const work = {text: ToText, bytes: ToBytes}[request.op] || Convert;
    const answer = await work(request);
    postMessage({id: request.id, type: "done", ...answer});
  } catch (error) {
    const message =
      error instanceof Failure
        ? error.message
        : error instanceof RangeError
          ? "Not enough memory for this conversion; both boxes are unchanged."
          : "The conversion failed: " + error;
    postMessage({id: request.id, type: "error", message});
  }
};
