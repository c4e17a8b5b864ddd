// The page's worker: every conversion runs here, off the page's thread, in
// pieces, with progress. Runs after code_pages.js, box_text.js, notations.js,
// core_api.js and the core's glue (GlyphmillCore) in the same worker script.
//
// Request: {id, op: "encode" | "decode" | "text" | "bytes", page, notation, input, showLimit, preview}
//   notation: a value of the notation chooser (NotationChoiceValue, or
//   "detect"), chr$ when absent;
//   input: {text} (a box's text) or {blob} (bytes, a file or a held result);
//   "text" turns bytes into box text as UTF-8, for the clipboard, and
//   "bytes" box text (of request.box) into bytes, for saving.
// Answers: {id, type: "progress", done, total}, then {id, type: "error", message}
//   or {id, type: "done", blob, size, text, whole}: `blob` holds the result's
//   bytes, `text` its box text, whole or the first `preview` bytes' worth;
//   a conversion's answer adds `notation` (the chooser value it used),
//   `found` (the name "detect" found) and, for a large text decoded in a
//   notation of characters, `heldText`, the whole text for the box to hold.
"use strict";

// Bytes read from a blob at once.
const READ_PIECE = 4 << 20;
// Least time between two progress answers, in ms.
const PROGRESS_INTERVAL = 50;

const corePromise = GlyphmillCore();

class Failure extends Error {}

const UTF8_PAGE = CodePageNamed("UTF-8");

function BoxName(box) {
  return box === "upper" ? "upper box" : "lower box";
}

// The bytes of the request's input, piece by piece: in the code page, or as
// UTF-8 when `characters` (a notation that counts characters): a box's text
// then goes to UTF-8 directly and a held file's bytes from the code page.
async function* InputPieces(input, page, box, characters = false) {
  if (input.blob === undefined) {
    const result = BoxTextToBytes(input.text, characters ? UTF8_PAGE : page);
    if (result.error) throw new Failure(BoxTextFailure(box, input.text, result.error));
    yield result.bytes;
    return;
  }
  const toUtf8 = characters && !page.utf8 ? new SingleByteToUtf8(page) : null;
  for (let at = 0; at < input.blob.size; at += READ_PIECE) {
    const bytes = new Uint8Array(await input.blob.slice(at, at + READ_PIECE).arrayBuffer());
    if (!toUtf8) {
      yield bytes;
      continue;
    }
    const result = toUtf8.Feed(bytes);
    if (result.error) throw new Failure(`Byte ${result.error.index + 1} of the ${BoxName(box)}: ${result.error.message}`);
    yield result.bytes;
  }
}

// All of the input's bytes in the code page, for detecting its notation.
async function WholeInput(input, page, box) {
  const parts = [];
  let size = 0;
  for await (const piece of InputPieces(input, page, box)) {
    parts.push(piece);
    size += piece.length;
  }
  return JoinPieces(parts, size);
}

// What to say of a notation's refusal at byte `offset` of the input.
function RefusalText(request, box, notation, refusal, page) {
  const message = `${request.op === "decode" ? "read" : "written"} as ${notation.name}: ${refusal.message}`;
  const {input} = request;
  if (input.blob !== undefined) {
    return `Line ${refusal.line}, column ${refusal.column} of the ${BoxName(box)}: ${message}`;
  }
  const index = BoxTextIndexOfByte(input.text, page, refusal.offset);
  return BoxTextFailure(box, input.text, {index, message});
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

// The notation entry that the request converts in, and what the answer
// says of it: the notation found when decoding with "detect".
async function ChooseNotation(core, request, page) {
  const decode = request.op === "decode";
  if (request.notation !== DETECT_CHOICE) {
    const choice = NotationChoiceOf(request.notation || NotationChoiceValue(NOTATION_CHOICES[0]));
    if (!choice) throw new Failure(`Unknown notation ${request.notation}.`);
    return {choice, found: null};
  }
  // Encoding writes the core's own notation; decoding reads the notation
  // whose reader reads the whole lower box.
  if (!decode) return {choice: NOTATION_CHOICES[0], found: null};
  const name = DetectNotation(core, await WholeInput(request.input, page, "lower"));
  if (name === null) {
    throw new Failure("No notation reads the whole lower box; choose the notation it is written in.");
  }
  return {choice: NotationChoiceNamed(name), found: name};
}

async function Convert(request) {
  const core = await corePromise;
  const page = CodePageNamed(request.page);
  const decode = request.op === "decode";
  const box = decode ? "lower" : "upper";
  const {choice, found} = await ChooseNotation(core, request, page);
  const chrDollar = choice === NOTATION_CHOICES[0];
  // A notation that counts characters has UTF-8 on both sides; a byte
  // notation has the code page's bytes, as the core's own.
  const characters = choice.unit !== "bytes";
  const sidePage = characters ? UTF8_PAGE : page;
  const total = InputSize(request.input);
  const result = new ResultBytes(Math.max(request.showLimit, request.preview) + 1);
  const converter = new CoreConverter(core, decode, chrDollar ? null : {name: choice.name, unit: choice.unit});
  const progress = {last: performance.now()};
  // Decoded bytes must all show in the box: they go through the box text
  // rules as they come, and the first part of the text is kept for showing.
  // A decoded text of characters too large to show is held as text whole,
  // as a large paste is: the upper box stands for text in the code page.
  const boxText = decode ? BytesToBoxText(sidePage) : null;
  const keepText = decode && characters;
  const textParts = [];
  let shown = "";
  let failure = null;
  const take = (text) => {
    if (text.error) {
      failure = text.error;
      return;
    }
    if (keepText) textParts.push(text.text);
    if (shown.length <= request.showLimit) shown += text.text;
  };
  const check = (view) => {
    const bytes = view.slice();  // the view is the core's memory, reused by the next call
    if (boxText && !failure) take(boxText.Feed(bytes));
    result.Add(bytes);
  };
  let done = 0;
  try {
    for await (const piece of InputPieces(request.input, page, box, characters)) {
      for (let at = 0; at < piece.length; at += CORE_PIECE) {
        const part = piece.subarray(at, at + CORE_PIECE);
        converter.Feed(part, check);
        done += request.input.blob === undefined ? Math.round((part.length / piece.length) * total) : part.length;
        ReportProgress(request.id, progress, Math.min(done, total), total);
      }
    }
    converter.Finish(check);
  } catch (error) {
    if (error instanceof NotationRefusal) throw new Failure(RefusalText(request, box, choice, error, sidePage));
    throw error;
  } finally {
    converter.Close();
  }
  if (boxText && !failure) take(boxText.Finish());
  if (failure) {
    const where = chrDollar ? `Code ${failure.index + 1} of the lower box` : `Byte ${failure.index + 1} of the decoded text`;
    throw new Failure(`${where}: ${failure.message}`);
  }
  const whole = result.size <= request.showLimit;
  if (!decode) shown = BytesToText(result.head.subarray(0, result.headSize), page).text;  // notation: ASCII
  const answer = {blob: result.Blob(), size: result.size, text: whole ? shown : shown.slice(0, request.preview), whole};
  if (keepText && !whole) answer.heldText = textParts.join("");
  answer.notation = NotationChoiceValue(choice);
  if (found !== null) answer.found = found;
  return answer;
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
