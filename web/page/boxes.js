// One of the dialog's two boxes. It holds either what the user sees and
// edits (its textarea is the text), or a text too large to lay out at once:
// then it holds the bytes as a Blob (or the text), shows their first part
// read-only, and every command (convert, copy, save) uses the whole of it.
"use strict";

// Texts up to this many bytes are put into the textarea whole: Chromium
// lays out 128 Ki characters of notation in about 40 ms, 256 Ki in 90.
export const SHOW_LIMIT = 128 * 1024;
// Of a larger text, this many bytes are shown.
export const PREVIEW_BYTES = 16 * 1024;
// The most bytes Copy puts on the clipboard: the browser's own clipboard
// code holds the page's thread for about 12 ms a MiB (190 ms for 16 MiB, 5.4 s
// for 480 MB), so beyond 8 MiB Copy refuses and offers Save, which writes
// any size.
export const COPY_LIMIT = 8 << 20;

export class DialogBox {
  constructor(textarea, note) {
    this.textarea = textarea;
    this.note = note;
    this.onChange = null;
    // While a large text is held: {input, size, unit}, with `input` what a
    // conversion reads ({blob} of bytes, or {text}).
    this.held = null;
    // What a conversion replaced, until the box is edited: {before, after}.
    this.undo = null;
    this.redo = null;
    // The file last opened into the box, while the box still shows it:
    // {file, state}, so that another code page can read it again.
    this.opened = null;
    textarea.addEventListener("input", () => {
      this.undo = this.redo = null;
      this.showCount();
    });
  }

  // What a conversion reads: {text} or {blob}.
  input() {
    return this.held ? this.held.input : {text: this.textarea.value};
  }

  // An answer of the worker: the whole text, or a held one with its preview.
  show(answer) {
    if (answer.whole) {
      this.setText(answer.text);
    } else {
      this.hold({blob: answer.blob}, answer.size, answer.text);
    }
  }

  setText(text) {
    this.held = null;
    this.textarea.readOnly = false;
    this.textarea.value = text;
    this.note.hidden = true;
    this.note.textContent = "";
    this.showCount();
  }

  // Holds `input` ({blob} of `size` bytes, or {text}) and shows `preview`.
  hold(input, size, preview) {
    const unit = input.text === undefined ? "bytes" : "characters";
    this.held = {input, size, unit};
    this.textarea.value = preview;
    this.textarea.readOnly = true;
    this.note.hidden = false;
    this.note.textContent =
      `Too large to show whole: ${size.toLocaleString("en")} ${unit}, of which the first ` +
      `${preview.length.toLocaleString("en")} characters are shown. ` +
      "Converting, copying and saving use all of it. Press Escape in the box to empty it.";
    this.showCount();
  }

  // All the box holds now, to put back with restore().
  state() {
    return {held: this.held, value: this.textarea.value, note: this.note.textContent};
  }

  restore(state) {
    if (state.held) {
      this.held = state.held;
      this.textarea.value = state.value;
      this.textarea.readOnly = true;
      this.note.hidden = false;
      this.note.textContent = state.note;
      this.showCount();
    } else {
      this.setText(state.value);
    }
  }

  // Whether the box holds `state` still.
  holds(state) {
    return this.held === state.held && this.textarea.value === state.value;
  }

  // Replaces what the box holds by what `change` puts into it, as one step
  // that undo() takes back.
  replace(change) {
    const before = this.state();
    change();
    this.undo = {before, after: this.state()};
    this.redo = null;
  }

  // Takes back the last replace() while the box is as it left it; false
  // when there is nothing to take back (the textarea's own undo then runs).
  undoReplace() {
    if (!this.undo || !this.holds(this.undo.after)) return false;
    this.restore(this.undo.before);
    this.redo = this.undo;
    this.undo = null;
    return true;
  }

  redoReplace() {
    if (!this.redo || !this.holds(this.redo.before)) return false;
    this.restore(this.redo.after);
    this.undo = this.redo;
    this.redo = null;
    return true;
  }

  // Tells the page that what the box holds changed (its count follows it).
  showCount() {
    if (this.onChange) this.onChange(this);
  }
}
