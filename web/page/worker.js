// The page's worker: every conversion runs here, off the page's thread, in
// pieces, with progress. Bundled with the core's glue (GlyphmillCore) into
// the worker's one script (see bundle_page.py).
//
// Request: {id, op, page, notation, width, literals, input, showLimit, preview}
//   op: "about" (what the page shows of the core: its notations), "encode",
//   "decode", "text" (bytes as the characters they are, for the clipboard)
//   or "bytes" (box text of request.box as bytes, for saving);
//   notation: a value of the notation chooser (notationChoices, or
//   "detect"), chr$ when absent; width and literals: how encoding shapes
//   what it writes (glyphmill-cli's --width and --literals);
//   input: {text} (a box's text) or {blob} (bytes, a file or a held result).
// Answers: {id, type: "progress", done, total}, then {id, type: "error",
//   message, at} (`at`: {box, index} of the character it names, when it
//   names one) or {id, type: "done", blob, size, text, whole}: `blob` holds
//   the result's bytes, `text` its box text, whole or the first `preview`
//   bytes' worth; a conversion's answer adds `notation` (the chooser value it
//   used), `found` (the name "detect" found), `notes` and `fullNotes` (what
//   the core's lenient decode passed over), `likely` (the notation its hint
//   names) and, for a large text decoded in a notation of characters,
//   `heldText`, the whole text for the box to hold.
"use strict";

import {
  boxTextFailure, boxTextIndexOfByte, boxTextToBytes, boxTextToCharacters, bytesToBoxText, bytesToText, codePageNamed, SingleByteToUtf8,
} from "./box_text.js";
import {
  CORE_PIECE, CoreConverter, coreNotations, convertWholeIn, NotationRefusal,
} from "./core_api.js";
import {DETECT_CHOICE, notationChoiceNamed, notationChoiceOf, notationChoices} from "./notations.js";

// Bytes read from a blob at once.
const READ_PIECE = 4 << 20;
// Least time between two progress answers, in ms.
const PROGRESS_INTERVAL = 50;
// Notes of a decode shown in full, on demand.
const FULL_NOTES = 16;

// GlyphmillCore: the core's glue, bundled before this.
const corePromise = GlyphmillCore();
// The chooser's entries, from the notations and units of the core.
const choicesPromise = corePromise.then((core) => notationChoices(coreNotations(core)));

class Failure extends Error {
  constructor(message, at = null) {
    super(message);
    this.at = at;
  }
}

const UTF8_PAGE = codePageNamed("UTF-8");

function boxName(box) {
  return box === "upper" ? "Upper box" : "Lower box";
}

// The bytes of the request's input, piece by piece: in the code page, or as
// UTF-8 when `characters` (a notation that counts characters): a box's text
// then goes to UTF-8 directly and a held file's bytes from the code page.
async function* inputPieces(input, page, box, characters = false) {
  if (input.blob === undefined) {
    const result = boxTextToBytes(input.text, characters ? UTF8_PAGE : page);
    if (result.error) {
      throw new Failure(boxTextFailure(box, input.text, result.error), {box, index: result.error.index});
    }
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
    const result = toUtf8.feed(bytes);
    if (result.error) throw new Failure(`${boxName(box)}, byte ${result.error.index + 1}: ${result.error.message}`);
    yield result.bytes;
  }
}

// What to say of a refusal by the core or a notation: where, in line and
// column of the box, and the core's reason as it gives it.
function refusalFailure(input, box, refusal, page) {
  if (input.blob !== undefined) {
    return new Failure(`${boxName(box)}, line ${refusal.line}, column ${refusal.column}: ${refusal.message}`);
  }
  const index = boxTextIndexOfByte(input.text, page, refusal.offset);
  return new Failure(boxTextFailure(box, input.text, {index, message: refusal.message}), {box, index});
}

function inputSize(input) {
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

  add(bytes) {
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

  blob() {
    return new Blob(this.parts, {type: "application/octet-stream"});
  }
}

function reportProgress(id, state, done, total) {
  const now = performance.now();
  if (now - state.last < PROGRESS_INTERVAL) return;
  state.last = now;
  postMessage({id, type: "progress", done, total});
}

// Whether a notation entry reads and writes characters (UTF-16 units or
// code points) rather than the code page's bytes: its unit as the core
// names it.
function countsCharacters(choice) {
  return choice.unit !== "bytes";
}

async function convert(request) {
  const core = await corePromise;
  const choices = await choicesPromise;
  const page = codePageNamed(request.page);
  const decode = request.op === "decode";
  const box = decode ? "lower" : "upper";
  // Encoding with "detect" writes the core's own notation; decoding reads
  // the notation that the library finds as it reads.
  const detect = request.notation === DETECT_CHOICE;
  let choice = detect ? choices[0] : notationChoiceOf(choices, request.notation || choices[0].value);
  if (!choice) throw new Failure(`Unknown notation ${request.notation}.`);
  const shaped = !decode && (request.width > 0 || request.literals);
  const chrDollar = choice === choices[0] && !(detect && decode) && !shaped;
  // The lower box is ASCII in every code page, so "detect" reads it as it
  // stands; the side of text is known once the notation is.
  const characters = !(detect && decode) && countsCharacters(choice);
  const total = inputSize(request.input);
  const result = new ResultBytes(Math.max(request.showLimit, request.preview) + 1);
  const notation = detect && decode ? {detect: true}
    : chrDollar ? null : {name: choice.name, unit: choice.unit, width: request.width, literals: request.literals};
  let converter;
  try {
    converter = new CoreConverter(core, decode, notation);
  } catch (error) {
    if (error instanceof RangeError) throw error;
    throw new Failure(error.message);
  }
  if (choice === choices[0] && !decode) converter.keepBytes();
  if (chrDollar && decode) converter.noteDecode(true);
  const progress = {last: performance.now()};
  // Decoded bytes must all show in the box: they go through the box text
  // rules as they come, and the first part of the text is kept for showing.
  // A decoded text of characters too large to show is held as text whole,
  // as a large paste is: the upper box stands for text in the code page.
  let boxText = null;
  let keepText = false;
  let found = null;
  const startText = () => {
    if (detect && decode) {
      found = converter.readAs();
      choice = notationChoiceNamed(choices, found) || choice;
    }
    keepText = decode && countsCharacters(choice);
    boxText = decode ? bytesToBoxText(keepText ? UTF8_PAGE : page) : null;
  };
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
    if (view.length === 0) return;
    const bytes = view.slice();  // the view is the core's memory, reused by the next call
    if (decode && !boxText) startText();
    if (boxText && !failure) take(boxText.feed(bytes));
    result.add(bytes);
  };
  let done = 0;
  let notes = "";
  let fullNotes = "";
  let likely = "";
  try {
    for await (const piece of inputPieces(request.input, page, box, characters)) {
      for (let at = 0; at < piece.length; at += CORE_PIECE) {
        const part = piece.subarray(at, at + CORE_PIECE);
        converter.feed(part, check);
        done += request.input.blob === undefined ? Math.round((part.length / piece.length) * total) : part.length;
        reportProgress(request.id, progress, Math.min(done, total), total);
      }
    }
    converter.finish(check);
    if (decode && !boxText) startText();
    if (chrDollar && decode && !converter.exact()) ({notes, fullNotes, likely} = await decodeNotes(core, request, page));
  } catch (error) {
    if (error instanceof NotationRefusal) {
      throw refusalFailure(request.input, box, error, characters ? UTF8_PAGE : page);
    }
    throw error;
  } finally {
    converter.close();
  }
  if (boxText && !failure) take(boxText.finish());
  if (failure) {
    const where = chrDollar ? `Code ${failure.index + 1} of the lower box` : `Byte ${failure.index + 1} of the decoded text`;
    throw new Failure(`${where}: ${failure.message}`);
  }
  const whole = result.size <= request.showLimit;
  if (!decode) shown = bytesToText(result.head.subarray(0, result.headSize), page).text;  // notation: ASCII
  const answer = {blob: result.blob(), size: result.size, text: whole ? shown : shown.slice(0, request.preview), whole};
  if (keepText && !whole) answer.heldText = textParts.join("");
  answer.notation = choice.value;
  if (found !== null) answer.found = found;
  Object.assign(answer, {notes, fullNotes, likely});
  return answer;
}

// What the core's lenient decode passes over in the request's input, read
// once more: only for an input that is not exactly the core's own notation.
async function decodeNotes(core, request, page) {
  const converter = new CoreConverter(core, true);
  try {
    converter.noteDecode();
    for await (const piece of inputPieces(request.input, page, "lower")) converter.feed(piece, () => {});
    converter.finish(() => {});
    const notes = converter.notes();
    return {notes, fullNotes: notes ? converter.notes(FULL_NOTES) : "", likely: converter.likelyNotation()};
  } finally {
    converter.close();
  }
}

// A held text as bytes in the code page, for saving.
async function toBytes(request) {
  const parts = [];
  for await (const piece of inputPieces(request.input, codePageNamed(request.page), request.box)) parts.push(piece);
  const blob = new Blob(parts, {type: "application/octet-stream"});
  return {blob, size: blob.size, text: "", whole: false};
}

// Bytes in the code page as the characters they are (CR and LF as
// themselves), in UTF-8, for the clipboard; a held text as its characters.
async function toText(request) {
  const page = codePageNamed(request.page);
  const encoder = new TextEncoder();
  if (request.input.text !== undefined) {
    const blob = new Blob([encoder.encode(boxTextToCharacters(request.input.text))], {type: "text/plain"});
    return {blob, size: blob.size, text: "", whole: false};
  }
  const converter = bytesToBoxText(page, true);
  const parts = [];
  const total = request.input.blob.size;
  const progress = {last: performance.now()};
  let done = 0;
  for await (const piece of inputPieces(request.input, page, request.box)) {
    const text = converter.feed(piece);
    if (text.error) throw new Failure(`${boxName(request.box)}, byte ${text.error.index + 1}: ${text.error.message}`);
    parts.push(encoder.encode(text.text));
    done += piece.length;
    reportProgress(request.id, progress, done, total);
  }
  const end = converter.finish();
  if (end.error) throw new Failure(`${boxName(request.box)}, byte ${end.error.index + 1}: ${end.error.message}`);
  parts.push(encoder.encode(end.text));
  const blob = new Blob(parts, {type: "text/plain"});
  return {blob, size: blob.size, text: "", whole: false};
}

// What the page shows of the core: the chooser's entries, each with what
// its writer makes of "ab" (its example).
async function about() {
  const core = await corePromise;
  const ab = new TextEncoder().encode("ab");
  const choices = (await choicesPromise).map((choice) => {
    const written = convertWholeIn(core, false, {name: choice.name, unit: choice.unit}, ab);
    return {...choice, example: new TextDecoder().decode(written)};
  });
  return {choices};
}

onmessage = async (event) => {
  const request = event.data;
  try {
    const work = {text: toText, bytes: toBytes, about}[request.op] || convert;
    const answer = await work(request);
    postMessage({id: request.id, type: "done", ...answer});
  } catch (error) {
    const message =
      error instanceof Failure
        ? error.message
        : error instanceof RangeError
          ? "Not enough memory for this conversion; both boxes are unchanged."
          : "The conversion failed: " + error;
    postMessage({id: request.id, type: "error", message, at: error instanceof Failure ? error.at : null});
  }
};
