// The page: the dialog's commands over the two boxes, run in the worker.
// Runs after code_pages.js, box_text.js, notations.js and boxes.js; the
// worker's script stands in the page as text (see bundle_page.py).
"use strict";

const INFORMATION_TEXT =
  "Text in upper textbox can be converted to CHR$(..) in lower,\r\n" +
  "ready for copying. Lower textbox can convert from CHR$(..)\r\n" +
  "to text in upper. Use right-click menu in textboxes to copy, etc.\r\n" +
  "\r\n" +
  "That's all, folks..  :-)";
const DEFAULT_CODE_PAGE = "Windows-1252";

const $ = (id) => document.getElementById(id);

function WorkerSource() {
  return [$("shared-source").textContent, "\n", $("worker-source").textContent];
}

const boxes = {
  upper: new DialogBox($("upper"), $("upper-note")),
  lower: new DialogBox($("lower"), $("lower-note")),
};
const status = {
  area: $("status"),
  text: $("status-text"),
  progress: $("progress"),
};
let busy = false;
let finished = 0;  // commands ended, for anyone waiting on one (the tests do)

// --- the worker -----------------------------------------------------------

// A page opened from disk may start no worker from a file: the worker's
// script is the page's own code page and box text script, then its own.
const worker = new Worker(URL.createObjectURL(new Blob(WorkerSource(), {type: "text/javascript"})));
const pending = new Map();
let nextId = 1;

worker.onmessage = (event) => {
  const answer = event.data;
  const request = pending.get(answer.id);
  if (!request) return;
  if (answer.type === "progress") {
    ShowProgress(answer.done, answer.total);
    return;
  }
  pending.delete(answer.id);
  if (answer.type === "done") {
    request.resolve(answer);
  } else {
    request.reject(new Error(answer.message));
  }
};
let workerFailure = null;  // once the worker has stopped, why
worker.onerror = (event) => {
  workerFailure = "The converter stopped (" + event.message + "); reload the page to start it again.";
  for (const request of pending.values()) request.reject(new Error(workerFailure));
  pending.clear();
};

function Ask(request) {
  return new Promise((resolve, reject) => {
    if (workerFailure) {
      reject(new Error(workerFailure));
      return;
    }
    const id = nextId++;
    pending.set(id, {resolve, reject});
    worker.postMessage({
      id, page: CodePageName(), notation: NotationValue(), showLimit: SHOW_LIMIT, preview: PREVIEW_BYTES, ...request,
    });
  });
}

// --- status ---------------------------------------------------------------

function ShowStatus(message, isError) {
  status.area.classList.toggle("error", Boolean(isError));
  status.text.textContent = message;
  status.progress.hidden = true;
}

function ShowProgress(done, total) {
  status.progress.hidden = false;
  status.progress.value = total > 0 ? done / total : 0;
  status.text.textContent = `Converting… ${total > 0 ? Math.floor((100 * done) / total) : 0}%`;
}

// Runs one command at a time; a command that fails leaves both boxes as
// they were and says why.
async function RunCommand(name, command) {
  if (busy) return;
  busy = true;
  document.body.dataset.busy = "true";
  ShowStatus("", false);
  try {
    const message = await command();
    ShowStatus(message || "", false);
  } catch (error) {
    ShowStatus(error.message, true);
  } finally {
    busy = false;
    delete document.body.dataset.busy;
    document.body.dataset.finished = String(++finished);
    document.body.dataset.lastCommand = name;
  }
}

// --- the dialog's commands ------------------------------------------------

function CodePageName() {
  return $("code-page").value || DEFAULT_CODE_PAGE;
}

function Page() {
  return CodePageNamed(CodePageName());
}

function NotationValue() {
  return $("notation").value || NotationChoiceValue(NOTATION_CHOICES[0]);
}

// Converts one box into the other; says which notation "detect" found, or
// that encoding with "detect" wrote the core's own.
async function Convert(op, from, to) {
  const notation = NotationValue();
  const answer = await Ask({op, notation, input: boxes[from].Input()});
  if (answer.heldText !== undefined) {
    boxes[to].Hold({text: answer.heldText}, answer.heldText.length, answer.text);
  } else {
    boxes[to].Show(answer);
  }
  if (notation !== DETECT_CHOICE) return "";
  return op === "decode" ? `Read as ${answer.found}.` : `Wrote ${answer.notation}: "detect" chooses only what decoding reads.`;
}

$("encode").addEventListener("click", () => RunCommand("encode", () => Convert("encode", "upper", "lower")));
$("decode").addEventListener("click", () => RunCommand("decode", () => Convert("decode", "lower", "upper")));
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
  $("info-text").textContent = INFORMATION_TEXT.replaceAll("\r\n", "\n");
  $("info-box").showModal();
});

// --- copy, open, save, drop -----------------------------------------------

async function CopyBox(name) {
  const {held, textarea} = boxes[name];
  if (!held || held.input.text !== undefined) {
    await WriteClipboardText(held ? held.input.text : textarea.value);
  } else {
    const answer = await Ask({op: "text", input: held.input});
    await navigator.clipboard.write([new ClipboardItem({"text/plain": answer.blob})]);
  }
  return held ? `Copied ${held.size.toLocaleString("en")} ${held.unit}.` : "Copied.";
}

async function WriteClipboardText(text) {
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
async function BoxBlob(name) {
  const box = boxes[name];
  if (box.held && box.held.input.blob) return box.held.input.blob;
  if (box.held) return (await Ask({op: "bytes", box: name, input: box.held.input})).blob;
  const result = BoxTextToBytes(box.textarea.value, Page());
  if (result.error) throw new Error(BoxTextFailure(name, box.textarea.value, result.error));
  return new Blob([result.bytes], {type: "application/octet-stream"});
}

async function SaveBox(name) {
  const blob = await BoxBlob(name);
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
function PreviewText(bytes, page) {
  if (page.utf8) return new TextDecoder("utf-8", {ignoreBOM: true}).decode(bytes).replaceAll("\ufffd", "?");
  return BytesToText(bytes.map((byte) => (page.toChar[byte] === 0xffff ? 0x3f : byte)), page).text;
}

// A file's bytes into a box: whole when small and valid in the code page,
// held otherwise.
async function LoadFile(name, file) {
  const page = Page();
  const head = new Uint8Array(await file.slice(0, Math.max(SHOW_LIMIT, PREVIEW_BYTES) + 1).arrayBuffer());
  if (file.size <= SHOW_LIMIT) {
    const text = BytesToText(head, page);
    if (!text.error) {
      boxes[name].SetText(text.text);
      return `Opened ${file.name}: ${file.size.toLocaleString("en")} bytes.`;
    }
  }
  boxes[name].Hold({blob: file}, file.size, PreviewText(head.subarray(0, PREVIEW_BYTES), page));
  return `Opened ${file.name}: ${file.size.toLocaleString("en")} bytes.`;
}

for (const name of ["upper", "lower"]) {
  const box = boxes[name];
  const input = $(`${name}-file`);
  $(`${name}-copy`).addEventListener("click", () => RunCommand("copy", () => CopyBox(name)));
  $(`${name}-save`).addEventListener("click", () => RunCommand("save", () => SaveBox(name)));
  $(`${name}-open`).addEventListener("click", () => input.click());
  input.addEventListener("change", () => {
    const [file] = input.files;
    if (file) RunCommand("open", () => LoadFile(name, file));
    input.value = "";
  });
  box.textarea.addEventListener("dragover", (event) => {
    if (event.dataTransfer.types.includes("Files")) event.preventDefault();
  });
  box.textarea.addEventListener("drop", (event) => {
    const [file] = event.dataTransfer.files;
    if (!file) return;
    event.preventDefault();
    RunCommand("open", () => LoadFile(name, file));
  });
  box.textarea.addEventListener("paste", (event) => {
    // A large text is held rather than laid out; the box's own text around
    // the selection stays in it.
    const pasted = event.clipboardData.getData("text/plain");
    if (box.held || pasted.length <= SHOW_LIMIT) return;
    event.preventDefault();
    const {value, selectionStart, selectionEnd} = box.textarea;
    const text = value.slice(0, selectionStart) + pasted + value.slice(selectionEnd);
    box.Hold({text}, text.length, text.slice(0, PREVIEW_BYTES));
  });
  box.textarea.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && box.held) box.SetText("");
    if (event.key === "Enter" && event.shiftKey && !box.held) {
      // A lone line feed, as Shift+Enter types one in the Linux dialog.
      event.preventDefault();
      box.textarea.setRangeText("\u2028", box.textarea.selectionStart, box.textarea.selectionEnd, "end");
    }
  });
}

// --- start ----------------------------------------------------------------

for (const name of CODE_PAGE_NAMES) {
  const option = document.createElement("option");
  option.value = option.textContent = name;
  option.selected = name === DEFAULT_CODE_PAGE;
  $("code-page").append(option);
}
for (const choice of [...NOTATION_CHOICES, {label: "detect"}]) {
  const option = document.createElement("option");
  option.value = choice.name ? NotationChoiceValue(choice) : DETECT_CHOICE;
  option.textContent = choice.label;
  $("notation").append(option);
}
// Under the chooser, what the chosen notation makes of "ab".
function ShowNotationHint() {
  const choice = NotationChoiceOf(NotationValue());
  $("notation-hint").textContent = choice ? `"ab" is ${choice.example}` : "decoding finds the notation";
}
$("notation").addEventListener("change", ShowNotationHint);
ShowNotationHint();
boxes.upper.textarea.focus();
document.body.dataset.ready = "true";
