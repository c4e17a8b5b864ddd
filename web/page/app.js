// The page: the dialog's commands over the two boxes, run in the worker
// (whose script stands in the page as text, see bundle_page.py).
"use strict";

import {
  boxTextFailure, boxTextToBytes, boxTextToCharacters, bytesToText, CODE_PAGE_NAMES, codePageNamed, LONE_LINE_FEED,
  looksLikeUtf8,
} from "./box_text.js";
import {COPY_LIMIT, DialogBox, PREVIEW_BYTES, SHOW_LIMIT} from "./boxes.js";
import {DETECT_CHOICE, notationChoiceOf} from "./notations.js";

const DEFAULT_CODE_PAGE = "Windows-1252";
// Texts up to this many characters convert as they are typed.
const LIVE_LIMIT = 4096;
// Typing pauses this long (ms) before a live conversion.
const LIVE_DELAY = 150;
// A command that runs longer (ms) shows its progress and Cancel.
const SLOW_COMMAND = 100;

const INFORMATION = [
  ["", "Type or paste text into the upper box and press Text to CHR$ (Alt+T): the lower box gets its " +
       "notation, ready to copy. Put notation into the lower box and press CHR$ to Text (Alt+C) to get the " +
       "text back. Small texts convert as you type."],
  ["Notation", "The language to write and read, e.g. CHR$(97, 98) or String.fromCharCode(97, 98). " +
       "\"detect\" reads whatever notation the lower box is written in, and writes CHR$. Width and " +
       "literals shape what is written where the notation has them."],
  ["Code page", "What the bytes of the text mean. A notation that counts bytes writes the text's bytes " +
       "in this code page; an opened file is read in it, and again when you choose another."],
  ["Line breaks", "Enter types a line break, which is the two bytes 13, 10. Shift+Enter types a lone " +
       "line feed (10), shown as \u240a before its line break; a lone carriage return (13) shows as \u240d. " +
       "Copy puts on the clipboard exactly the characters the box stands for."],
  ["Files", "Open… or drop a file onto the page; Save writes the box's bytes. Large texts are held whole " +
       "and shown in part. Ctrl+Z in a box takes back the last conversion."],
];

const $ = (id) => document.getElementById(id);

// The worker's script, for measuring it beside the page too.
function workerSource() {
  return [$("worker-source").textContent];
}
globalThis.workerSource = workerSource;

const boxes = {
  upper: new DialogBox($("upper"), $("upper-note")),
  lower: new DialogBox($("lower"), $("lower-note")),
};
const status = {
  area: $("status"),
  text: $("status-text"),
  progress: $("progress"),
  actions: $("status-actions"),
  details: $("status-details"),
  notes: $("status-notes"),
};
let busy = false;
let finished = 0;  // commands ended, for anyone waiting on one (the tests do)

// --- the worker -----------------------------------------------------------

// A command that did not go through: its message, and what to select or offer.
class Refusal extends Error {
  constructor(message, {at = null, actions = [], cancelled = false} = {}) {
    super(message);
    this.at = at;
    this.actions = actions;
    this.cancelled = cancelled;
  }
}

const pending = new Map();
let nextId = 1;
let workerFailure = null;  // once the worker has stopped, why

function startWorker() {
  const started = new Worker(URL.createObjectURL(new Blob(workerSource(), {type: "text/javascript"})));
  started.onmessage = (event) => {
    const answer = event.data;
    const request = pending.get(answer.id);
    if (!request) return;
    if (answer.type === "progress") {
      if (request.progress) showProgress(answer.done, answer.total);
      return;
    }
    pending.delete(answer.id);
    if (answer.type === "done") {
      request.resolve(answer);
    } else {
      request.reject(new Refusal(answer.message, {at: answer.at}));
    }
  };
  started.onerror = (event) => {
    workerFailure = "The converter stopped (" + event.message + "); reload the page to start it again.";
    for (const request of pending.values()) request.reject(new Error(workerFailure));
    pending.clear();
  };
  return started;
}
let worker = startWorker();
let workerGeneration = 0;

// A cancelled command's worker may still be converting: it is replaced.
function restartWorker() {
  worker.terminate();
  for (const request of pending.values()) request.reject(new Refusal("Cancelled.", {cancelled: true}));
  pending.clear();
  ++workerGeneration;
  worker = startWorker();
}

function ask(request, progress = true) {
  return new Promise((resolve, reject) => {
    if (workerFailure) {
      reject(new Error(workerFailure));
      return;
    }
    const id = nextId++;
    // An answer that comes after a Cancel is not used.
    const generation = workerGeneration;
    const answered = (answer) => {
      if (generation === workerGeneration) {
        resolve(answer);
      } else {
        reject(new Refusal("Cancelled.", {cancelled: true}));
      }
    };
    pending.set(id, {resolve: answered, reject, progress});
    worker.postMessage({
      id, page: codePageName(), notation: notationValue(), width: Math.max(0, Number($("width").value) || 0),
      literals: $("literals").checked, showLimit: SHOW_LIMIT, preview: PREVIEW_BYTES, ...request,
    });
  });
}

// --- status ---------------------------------------------------------------

// Shows `message` (with `details`, lines shown on demand, and `actions`,
// buttons [{label, run}]) next to `anchor`, the control that was used.
function showStatus(message, {error = false, details = "", actions = [], anchor = null} = {}) {
  if (anchor) placeStatus(anchor);
  status.area.classList.toggle("error", error);
  status.area.classList.toggle("idle", !message && actions.length === 0);
  status.text.textContent = message;
  status.progress.hidden = true;
  status.details.hidden = !details;
  status.details.open = false;
  status.notes.textContent = details;
  status.actions.replaceChildren(...actions.map(({label, run, id}) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    if (id) button.id = id;
    button.addEventListener("click", run);
    return button;
  }));
  if (message && anchor) status.area.scrollIntoView({block: "nearest"});
}

// Puts the status line under the row of the box that `anchor` belongs to,
// so that a message stands next to the button that was pressed.
function placeStatus(anchor) {
  const row = anchor.closest("[data-box]");
  const name = row ? row.dataset.box : "lower";
  const group = document.querySelector(`.buttons[data-box="${name}"]`);
  if (group.nextElementSibling !== status.area) group.after(status.area);
}

function showProgress(done, total) {
  status.area.classList.remove("idle");
  status.progress.hidden = false;
  status.progress.value = total > 0 ? done / total : 0;
  status.text.textContent = `Working… ${total > 0 ? Math.floor((100 * done) / total) : 0}%`;
  status.actions.replaceChildren(cancelButton());
}

function cancelButton() {
  const button = document.createElement("button");
  button.type = "button";
  button.id = "cancel";
  button.textContent = "Cancel";
  button.addEventListener("click", cancelCommand);
  return button;
}

// Ends the running command: the worker starts anew, both boxes stay as they were.
let cancelRunning = null;
function cancelCommand() {
  if (cancelRunning) cancelRunning();
}

// Selects the character that a refusal names in its box.
function selectCharacter(at) {
  if (!at || !boxes[at.box] || boxes[at.box].held) return;
  const {textarea} = boxes[at.box];
  const code = textarea.value.codePointAt(at.index);
  const end = Math.min(textarea.value.length, at.index + (code >= 0x10000 ? 2 : 1));
  textarea.focus();
  textarea.setSelectionRange(at.index, end);
}

// Runs one command at a time; a command that fails leaves both boxes as
// they were and says why, next to `anchor`, with the character it names
// selected. A command waits for a live conversion still running.
async function runCommand(name, anchor, command) {
  clearTimeout(liveTimer);
  if (liveRun) await liveRun;
  if (busy) return;
  busy = true;
  document.body.dataset.busy = "true";
  // Disabled buttons lose the focus: it comes back to the control that had it.
  const focused = document.activeElement;
  setButtonsDisabled(true);
  updateCounts();  // a box's text may have been set without an input event
  showStatus("", {anchor});
  // A command still running after a moment shows its progress and Cancel.
  const slow = setTimeout(() => {
    if (status.progress.hidden) showProgress(0, 0);
  }, SLOW_COMMAND);
  const cancelled = new Promise((resolve, reject) => {
    cancelRunning = () => reject(new Refusal("Cancelled; both boxes are as they were.", {cancelled: true}));
  });
  try {
    const said = await Promise.race([command(), cancelled]);
    const message = typeof said === "string" ? {message: said} : said || {message: ""};
    showStatus(message.message, {...message, anchor});
  } catch (error) {
    if (error.cancelled) restartWorker();
    showStatus(error.message, {error: true, actions: error.actions || [], anchor});
    selectCharacter(error.at);
  } finally {
    clearTimeout(slow);
    cancelRunning = null;
    busy = false;
    setButtonsDisabled(false);
    if (document.activeElement === document.body || !document.activeElement) {
      const back = focused && focused.isConnected ? focused : anchor;
      if (back && back.focus) back.focus();
    }
    delete document.body.dataset.busy;
    document.body.dataset.finished = String(++finished);
    document.body.dataset.lastCommand = name;
  }
}

function setButtonsDisabled(disabled) {
  for (const button of document.querySelectorAll(".boxes button")) {
    if (button.id !== "cancel" && !button.closest("#status")) button.disabled = disabled;
  }
}

// --- the dialog's commands ------------------------------------------------

function codePageName() {
  return $("code-page").value || DEFAULT_CODE_PAGE;
}

function page() {
  return codePageNamed(codePageName());
}

function notationValue() {
  return $("notation").value || (choices.length > 0 ? choices[0].value : "");
}

// What the notes of a lenient decode offer: "detect" when another notation
// reads the lower box as meant.
function noteActions(answer) {
  if (!answer.likely) return [];
  return [{
    label: `Read it as ${answer.likely} (detect)`,
    id: "read-detected",
    run: () => {
      $("notation").value = DETECT_CHOICE;
      $("notation").dispatchEvent(new Event("change"));
      $("decode").click();
    },
  }];
}

// Converts one box into the other; says which notation "detect" found, or
// that encoding with "detect" wrote the core's own, and what a lenient
// decode passed over.
async function convert(op, from, to, progress = true) {
  const notation = notationValue();
  const answer = await ask({op, notation, input: boxes[from].input()}, progress);
  boxes[to].replace(() => {
    if (answer.heldText !== undefined) {
      boxes[to].hold({text: answer.heldText}, answer.heldText.length, answer.text);
    } else {
      boxes[to].show(answer);
    }
  });
  if (answer.notes) {
    return {message: `Decoded, passing over: ${answer.notes}`, details: answer.fullNotes, actions: noteActions(answer)};
  }
  if (notation !== DETECT_CHOICE) return "";
  if (op === "decode") return answer.found ? `Read as ${answer.found}.` : "";
  return `Wrote ${answer.notation}: "detect" chooses only what decoding reads.`;
}

$("encode").addEventListener("click", () => runCommand("encode", $("encode"), () => convert("encode", "upper", "lower")));
$("decode").addEventListener("click", () => runCommand("decode", $("decode"), () => convert("decode", "lower", "upper")));
// The dialog's access keys. Handled here rather than with accesskey, which
// each browser binds to other modifiers (Alt+Shift in one, Ctrl+Alt in another).
const ACCESS_KEYS = {t: "encode", c: "decode", i: "info"};
document.addEventListener("keydown", (event) => {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const button = ACCESS_KEYS[event.key.toLowerCase()];
  if (!button || $("info-box").open) return;
  event.preventDefault();
  $(button).click();
});
$("info").addEventListener("click", () => {
  $("info-text").replaceChildren(...INFORMATION.map(([head, text]) => {
    const paragraph = document.createElement("p");
    if (head) {
      const strong = document.createElement("strong");
      strong.textContent = head + ": ";
      paragraph.append(strong);
    }
    paragraph.append(text);
    return paragraph;
  }));
  $("info-box").showModal();
});

$("swap").addEventListener("click", () => runCommand("swap", $("swap"), () => {
  const upper = boxes.upper.state();
  const lower = boxes.lower.state();
  boxes.upper.replace(() => boxes.upper.restore(lower));
  boxes.lower.replace(() => boxes.lower.restore(upper));
  return "";
}));

// --- live conversion -------------------------------------------------------

// A small text converts as it is typed: the upper box into the lower, or the
// lower into the upper. A refusal shows, selects nothing (the user is
// typing) and leaves the other box as it was.
let liveTimer = 0;
let liveRun = null;
function scheduleLive(from) {
  clearTimeout(liveTimer);
  const box = boxes[from];
  if (box.held || box.textarea.value.length > LIVE_LIMIT) return;
  if (from === "lower" && notationValue() === DETECT_CHOICE) return;
  liveTimer = setTimeout(() => {
    if (busy || liveRun) return;
    const op = from === "upper" ? "encode" : "decode";
    const anchor = box.textarea;
    liveRun = convert(op, from, from === "upper" ? "lower" : "upper", false)
      .then((said) => {
        const message = typeof said === "string" ? {message: said} : said;
        showStatus(message.message, {...message, anchor});
      }, (error) => showStatus(error.message, {error: true, anchor}))
      .finally(() => {
        liveRun = null;
      });
  }, LIVE_DELAY);
}

// --- copy, open, save, drop -----------------------------------------------

async function copyBox(name) {
  const {held, textarea} = boxes[name];
  if (!held) {
    await writeClipboardText(boxTextToCharacters(textarea.value));
    return "Copied.";
  }
  if (held.size > COPY_LIMIT) {
    throw new Refusal(
      `Too large to copy: ${held.size.toLocaleString("en")} ${held.unit} (Copy takes up to ` +
      `${COPY_LIMIT.toLocaleString("en")} bytes). Save writes all of it to a file.`,
      {actions: [{label: "Save instead", id: "save-instead", run: () => $(`${name}-save`).click()}]});
  }
  const answer = await ask({op: "text", box: name, input: held.input});
  await navigator.clipboard.write([new ClipboardItem({"text/plain": answer.blob})]);
  return `Copied ${held.size.toLocaleString("en")} ${held.unit}.`;
}

async function writeClipboardText(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch (error) {
    // Without clipboard permission, the browser's own copy of a selection.
    const focused = document.activeElement;
    const scratch = document.createElement("textarea");
    scratch.value = text;
    scratch.setAttribute("aria-hidden", "true");
    scratch.style.position = "fixed";
    scratch.style.opacity = "0";
    document.body.append(scratch);
    scratch.select();
    const copied = document.execCommand("copy");
    scratch.remove();
    if (focused) focused.focus();
    if (!copied) throw new Error("The browser did not allow copying: " + error.message);
  }
}

// A box's bytes in the chosen code page.
async function boxBlob(name) {
  const box = boxes[name];
  if (box.held && box.held.input.blob) return box.held.input.blob;
  if (box.held) return (await ask({op: "bytes", box: name, input: box.held.input})).blob;
  const result = boxTextToBytes(box.textarea.value, page());
  if (result.error) {
    throw new Refusal(boxTextFailure(name, box.textarea.value, result.error), {at: {box: name, index: result.error.index}});
  }
  return new Blob([result.bytes], {type: "application/octet-stream"});
}

async function saveBox(name) {
  const blob = await boxBlob(name);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name === "upper" ? "text.txt" : "chr.txt";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  return `Saved ${blob.size.toLocaleString("en")} bytes as ${link.download}.`;
}

// How the start of a held file looks: "?" stands in for what the code page
// cannot show, in the preview only (a conversion uses the bytes as they are).
function previewText(bytes, codePage) {
  if (codePage.utf8) return new TextDecoder("utf-8", {ignoreBOM: true}).decode(bytes).replaceAll("\ufffd", "?");
  return bytesToText(bytes.map((byte) => (codePage.toChar[byte] === 0xffff ? 0x3f : byte)), codePage).text;
}

// The kind of office document whose first bytes `head` are, or null: its
// macros are compressed inside, which no notation reads.
const DOCUMENT_MAGICS = [
  {kind: "a ZIP package", bytes: [0x50, 0x4b, 0x03, 0x04]},
  {kind: "a compound file", bytes: [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]},
];
function documentKind(head) {
  const found = DOCUMENT_MAGICS.find(({bytes}) => bytes.every((byte, i) => head[i] === byte));
  return found ? found.kind : null;
}

// A file's bytes into a box: whole when small and valid in the code page,
// held otherwise. The box keeps the file, to read it again in another code page.
async function loadFile(name, file, again = false) {
  const codePage = page();
  const head = new Uint8Array(await file.slice(0, Math.max(SHOW_LIMIT, PREVIEW_BYTES) + 1).arrayBuffer());
  const box = boxes[name];
  const kind = name === "lower" ? documentKind(head) : null;
  if (kind) {
    throw new Refusal(
      `${file.name} is ${kind}, such as an office document: its macros are compressed inside it, ` +
        `and this page does not read them. Run glyphmill-cli macros ${file.name} for their source, ` +
        `or glyphmill-cli scan ${file.name} for the text their code builds.`,
    );
  }
  const put = () => {
    if (file.size <= SHOW_LIMIT) {
      const text = bytesToText(head, codePage);
      if (!text.error) {
        box.setText(text.text);
        return;
      }
    }
    box.hold({blob: file}, file.size, previewText(head.subarray(0, PREVIEW_BYTES), codePage));
  };
  if (again) {
    put();
  } else {
    box.replace(put);
  }
  box.opened = {file, state: box.state()};
  const what = `${again ? "Read" : "Opened"} ${file.name} in ${codePage.name}: ${file.size.toLocaleString("en")} bytes.`;
  if (!codePage.utf8 && looksLikeUtf8(head, file.size < head.length)) {
    return {
      message: `${what} It looks like UTF-8 text, which ${codePage.name} shows as other characters.`,
      actions: [{label: "Read it as UTF-8", id: "read-utf8", run: () => chooseCodePage("UTF-8")}],
    };
  }
  return what;
}

function chooseCodePage(name) {
  $("code-page").value = name;
  $("code-page").dispatchEvent(new Event("change"));
}

// Another code page reads again the files that the boxes still show as opened.
$("code-page").addEventListener("change", () => {
  const names = ["upper", "lower"].filter((name) => boxes[name].opened && boxes[name].holds(boxes[name].opened.state));
  if (names.length === 0) {
    updateCounts();
    return;
  }
  runCommand("open", $(`${names[0]}-open`), async () => {
    const said = [];
    for (const name of names) said.push(await loadFile(name, boxes[name].opened.file, true));
    // One message: the last file's, with its offer.
    return said[said.length - 1];
  });
});

// The box a file dragged over the page goes to: the one under the pointer
// (its buttons included), else the nearer one.
function dropTarget(event) {
  const row = event.target.closest && event.target.closest("[data-box]");
  if (row) return row.dataset.box;
  const middle = (name) => {
    const rect = boxes[name].textarea.getBoundingClientRect();
    return Math.abs(event.clientY - (rect.top + rect.bottom) / 2);
  };
  return middle("upper") <= middle("lower") ? "upper" : "lower";
}

function highlightDropTarget(name) {
  for (const box of ["upper", "lower"]) $(`${box}-area`).classList.toggle("drop-target", box === name);
}

const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
document.addEventListener("dragover", (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = busy ? "none" : "copy";
  highlightDropTarget(dropTarget(event));
});
document.addEventListener("dragleave", (event) => {
  if (!event.relatedTarget) highlightDropTarget(null);
});
document.addEventListener("drop", (event) => {
  if (!carriesFiles(event) && !(event.dataTransfer && event.dataTransfer.files.length)) return;
  event.preventDefault();
  highlightDropTarget(null);
  const [file] = event.dataTransfer.files;
  if (!file) return;
  const name = dropTarget(event);
  runCommand("open", $(`${name}-area`), () => loadFile(name, file));
});

for (const name of ["upper", "lower"]) {
  const box = boxes[name];
  const input = $(`${name}-file`);
  box.onChange = () => updateCount(name);
  $(`${name}-copy`).addEventListener("click", () => runCommand("copy", $(`${name}-copy`), () => copyBox(name)));
  $(`${name}-save`).addEventListener("click", () => runCommand("save", $(`${name}-save`), () => saveBox(name)));
  $(`${name}-open`).addEventListener("click", () => input.click());
  $(`${name}-clear`).addEventListener("click", () => {
    box.replace(() => box.setText(""));
    box.textarea.focus();
  });
  input.addEventListener("change", () => {
    const [file] = input.files;
    if (file) runCommand("open", $(`${name}-open`), () => loadFile(name, file));
    input.value = "";
  });
  box.textarea.addEventListener("paste", (event) => {
    // A large text is held rather than laid out; the box's own text around
    // the selection stays in it.
    const pasted = event.clipboardData.getData("text/plain");
    if (box.held || pasted.length <= SHOW_LIMIT) return;
    event.preventDefault();
    const {value, selectionStart, selectionEnd} = box.textarea;
    const text = value.slice(0, selectionStart) + pasted.replace(/\r\n?/g, "\n") + value.slice(selectionEnd);
    box.replace(() => box.hold({text}, text.length, text.slice(0, PREVIEW_BYTES)));
  });
  box.textarea.addEventListener("input", () => scheduleLive(name));
  box.textarea.addEventListener("keydown", (event) => {
    const key = event.key.toLowerCase();
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      const redo = key === "y" || (key === "z" && event.shiftKey);
      if ((key === "z" && !event.shiftKey && box.undoReplace()) || (redo && box.redoReplace())) {
        event.preventDefault();
        return;
      }
    }
    if (event.key === "Escape" && box.held) box.replace(() => box.setText(""));
    if (event.key === "Enter" && event.shiftKey && !box.held) {
      // A lone line feed, as Shift+Enter types one in the Linux dialog.
      event.preventDefault();
      box.textarea.setRangeText(LONE_LINE_FEED, box.textarea.selectionStart, box.textarea.selectionEnd, "end");
      box.textarea.dispatchEvent(new Event("input"));
    }
  });
  box.textarea.addEventListener("beforeinput", (event) => {
    // The browser's own Undo and Redo (menu or keys) take back a conversion too.
    if (event.inputType === "historyUndo" && box.undoReplace()) event.preventDefault();
    if (event.inputType === "historyRedo" && box.redoReplace()) event.preventDefault();
  });
}

// Under each box: its characters and the bytes they are in the code page.
function updateCount(name) {
  const box = boxes[name];
  const count = $(`${name}-count`);
  if (box.held) {
    count.textContent = `${box.held.size.toLocaleString("en")} ${box.held.unit} (held whole)`;
    return;
  }
  const text = box.textarea.value;
  const characters = Array.from(text).length;
  const bytes = boxTextToBytes(text, page());
  const n = bytes.error ? 0 : bytes.bytes.length;
  const size = bytes.error ? "not all in the code page" : `${n.toLocaleString("en")} ${n === 1 ? "byte" : "bytes"}`;
  count.textContent = `${characters.toLocaleString("en")} ${characters === 1 ? "character" : "characters"}, ${size}`;
}

function updateCounts() {
  updateCount("upper");
  updateCount("lower");
}

// --- start ----------------------------------------------------------------

for (const name of CODE_PAGE_NAMES) {
  const option = document.createElement("option");
  option.value = option.textContent = name;
  option.selected = name === DEFAULT_CODE_PAGE;
  $("code-page").append(option);
}
// The chooser's entries, from the core (see start()).
let choices = [];
// The labels follow the notation: its name on the buttons and the lower box.
function followNotation() {
  const choice = notationChoiceOf(choices, notationValue());
  $("notation-hint").textContent = choice ? `"ab" is ${choice.example}` : "decoding finds the notation";
  const name = choice ? choice.short : "notation";
  const [encodeFirst, encodeRest] = ["T", `ext to ${name}`];
  $("encode").replaceChildren(Object.assign(document.createElement("u"), {textContent: encodeFirst}), encodeRest);
  const decodeLabel = `${name} to Text`;
  const key = decodeLabel.toLowerCase().indexOf("c");
  if (key >= 0) {
    $("decode").replaceChildren(decodeLabel.slice(0, key),
                                Object.assign(document.createElement("u"), {textContent: decodeLabel[key]}),
                                decodeLabel.slice(key + 1));
  } else {
    $("decode").textContent = decodeLabel;
  }
  $("lower-label").textContent = `${name} notation`;
}
$("notation").addEventListener("change", followNotation);

// The notation chooser comes from the core, once the worker has loaded it.
async function start() {
  ({choices} = await ask({op: "about"}, false));
  for (const choice of [...choices, {value: DETECT_CHOICE, label: "detect"}]) {
    const option = document.createElement("option");
    option.value = choice.value;
    option.textContent = choice.label;
    $("notation").append(option);
  }
  followNotation();
  updateCounts();
  boxes.upper.textarea.focus();
  document.body.dataset.ready = "true";
}
start().catch((error) => showStatus("The converter did not start: " + error.message, {error: true}));
