// One of the dialog's two boxes. It holds either what the user sees and
// edits (its textarea is the text), or a text too large to lay out at once:
// then it holds the bytes as a Blob, shows their first part read-only, and
// every command (convert, copy, save) uses the whole of it.
"use strict";

// Texts up to this many bytes are put into the textarea whole: Chromium
// lays out 128 Ki characters of notation in about 40 ms, 256 Ki in 90.
const SHOW_LIMIT = 128 * 1024;
// Of a larger text, this many bytes are shown.
const PREVIEW_BYTES = 16 * 1024;

class DialogBox {
  constructor(textarea, note) {
    this.textarea = textarea;
    this.note = note;
    // While a large text is held: {input, size, unit}, with `input` what a
    // conversion reads ({blob} of bytes, or {text}).
    this.held = null;
  }

  // What a conversion reads: {text} or {blob}.
  Input() {
    return this.held ? this.held.input : {text: this.textarea.value};
  }

  // An answer of the worker: the whole text, or a held one with its preview.
  Show(answer) {
    if (answer.whole) {
      this.SetText(answer.text);
    } else {
      this.Hold({blob: answer.blob}, answer.size, answer.text);
    }
  }

  SetText(text) {
    this.held = null;
    this.textarea.readOnly = false;
    this.textarea.value = text;
    this.note.hidden = true;
    this.note.textContent = "";
  }

  // Holds `input` ({blob} of `size` bytes, or {text}) and shows `preview`.
  Hold(input, size, preview) {
    const unit = input.text === undefined ? "bytes" : "characters";
    this.held = {input, size, unit};
    this.textarea.value = preview;
    this.textarea.readOnly = true;
    this.note.hidden = false;
    this.note.textContent =
      `Too large to show whole: ${size.toLocaleString("en")} ${unit}, of which the first ` +
      `${preview.length.toLocaleString("en")} characters are shown. ` +
      "Converting, copying and saving use all of it. Press Escape in the box to empty it.";
  }
}

if (typeof module !== "undefined") module.exports = {DialogBox, SHOW_LIMIT, PREVIEW_BYTES};
