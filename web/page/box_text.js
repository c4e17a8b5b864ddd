// A box's text and the bytes it stands for, in one single-byte code page.
//
// Line breaks follow the Linux dialog: a line break in a box is the byte pair
// 13, 10 (as in the Windows program); a lone 10 shows as U+2028 LINE
// SEPARATOR and a lone 13 as U+240D SYMBOL FOR CARRIAGE RETURN, so both come
// back as the same byte. A textarea keeps only "\n" as its line break, so
// "\n" is the only line break read here.
//   "a\nb" -> 97, 13, 10, 98      "a\u2028b" -> 97, 10, 98     "\u240d" -> 13
// Nothing is replaced or dropped: a character that the code page cannot hold,
// or a byte that it leaves unassigned, stops the conversion and says where.
"use strict";

const LINE_SEPARATOR = 0x2028;  // a lone LF
const CARRIAGE_RETURN_SYMBOL = 0x240d;  // a lone CR
const UNASSIGNED = 0xffff;

// A code page's lookup tables, from one entry of CODE_PAGES.
function OpenCodePage(entry) {
  const toChar = new Uint16Array(256);
  const toByte = new Int16Array(65536).fill(-1);
  for (let byte = 0; byte < 256; ++byte) {
    const code = entry.chars.charCodeAt(byte);
    toChar[byte] = code;
    if (code !== UNASSIGNED) toByte[code] = byte;
  }
  return {name: entry.name, toChar, toByte};
}

function CharacterName(text, index) {
  const code = text.codePointAt(index);
  return "character U+" + code.toString(16).toUpperCase().padStart(4, "0");
}

// Line and column (from 1, in characters) of `index` in a box's text.
function PositionIn(text, index) {
  let line = 1;
  let lineStart = 0;
  for (let i = text.indexOf("\n"); i !== -1 && i < index; i = text.indexOf("\n", i + 1)) {
    ++line;
    lineStart = i + 1;
  }
  const column = Array.from(text.slice(lineStart, index)).length + 1;
  return {line, column};
}

// What a user reads when the text of `box` ("upper" or "lower") did not go
// to bytes: "Upper box, line 2, column 3: character U+20AC cannot be ...".
function BoxTextFailure(box, text, error) {
  const at = PositionIn(text, error.index);
  const name = box === "upper" ? "Upper box" : "Lower box";
  return `${name}, line ${at.line}, column ${at.column}: ${error.message}`;
}

// The bytes of a box's text: {bytes} or {error: {index, message}}.
function BoxTextToBytes(text, page) {
  let breaks = 0;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) ++breaks;
  const bytes = new Uint8Array(text.length + breaks);
  const {toByte} = page;
  let n = 0;
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    if (code === 10) {
      bytes[n++] = 13;
      bytes[n++] = 10;
    } else if (code === LINE_SEPARATOR) {
      bytes[n++] = 10;
    } else if (code === CARRIAGE_RETURN_SYMBOL) {
      bytes[n++] = 13;
    } else {
      const byte = toByte[code];
      if (byte < 0) {
        return {error: {index: i, message: CharacterName(text, i) + " cannot be written in " + page.name}};
      }
      bytes[n++] = byte;
    }
  }
  return {bytes};
}

function ByteName(byte) {
  return "byte " + byte + " (0x" + byte.toString(16).toUpperCase().padStart(2, "0") + ")";
}

// The first byte of `bytes` that the code page leaves unassigned, or -1.
function FirstUnassigned(bytes, page) {
  const {toChar} = page;
  for (let i = 0; i < bytes.length; ++i) {
    if (toChar[bytes[i]] === UNASSIGNED) return i;
  }
  return -1;
}

// Shows bytes as box text, piece by piece: a 13 at the end of one piece waits
// for the next, which tells whether it starts a line break.
class BytesToBoxText {
  constructor(page) {
    this.page = page;
    this.decoder = new TextDecoder("utf-16le");
    this.pendingReturn = false;
    this.offset = 0;  // of the next byte, over all pieces
  }

  // {text} or {error: {index, message}} with `index` over all pieces.
  Feed(bytes) {
    const {toChar} = this.page;
    const units = new Uint16Array(bytes.length + 1);
    let n = 0;
    let i = 0;
    if (this.pendingReturn && bytes.length > 0) {
      this.pendingReturn = false;
      if (bytes[0] === 10) {
        units[n++] = 10;
        i = 1;
      } else {
        units[n++] = CARRIAGE_RETURN_SYMBOL;
      }
    }
    for (; i < bytes.length; ++i) {
      const byte = bytes[i];
      if (byte === 13) {
        if (i + 1 === bytes.length) {
          this.pendingReturn = true;
        } else if (bytes[i + 1] === 10) {
          units[n++] = 10;
          ++i;
        } else {
          units[n++] = CARRIAGE_RETURN_SYMBOL;
        }
      } else if (byte === 10) {
        units[n++] = LINE_SEPARATOR;
      } else {
        const code = toChar[byte];
        if (code === UNASSIGNED) {
          return {error: {index: this.offset + i, message: ByteName(byte) + " is not valid in " + this.page.name}};
        }
        units[n++] = code;
      }
    }
    this.offset += bytes.length;
    return {text: this.decoder.decode(units.subarray(0, n))};
  }

  Finish() {
    const text = this.pendingReturn ? String.fromCharCode(CARRIAGE_RETURN_SYMBOL) : "";
    this.pendingReturn = false;
    return {text};
  }
}

// The whole box text of `bytes`: {text} or {error}.
function BytesToText(bytes, page) {
  const converter = new BytesToBoxText(page);
  const result = converter.Feed(bytes);
  if (result.error) return result;
  return {text: result.text + converter.Finish().text};
}

if (typeof module !== "undefined") {
  module.exports = {
    OpenCodePage, PositionIn, BoxTextFailure, BoxTextToBytes, BytesToBoxText, BytesToText, FirstUnassigned,
  };
}
