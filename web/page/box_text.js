// A box's text and the bytes it stands for, in one code page: one of the
// single-byte tables of code_pages.js, or UTF-8.
//
// Line breaks: a line break in a box is the byte pair 13, 10 (as in the
// Windows program), and it is what Enter types and what a pasted line break
// becomes. A lone 10 shows as U+240A SYMBOL FOR LINE FEED followed by a line
// break, so that it is seen as one and told from CR LF; a lone 13 shows as
// U+240D SYMBOL FOR CARRIAGE RETURN. Both come back as the same byte (the
// symbol of a lone LF also when its line break was deleted).
//   "a\nb" -> 97, 13, 10, 98    "a\u240a\nb" -> 97, 10, 98    "\u240d" -> 13
// A textarea keeps only "\n" as its line break, so "\n" is the only line
// break read here. Nothing is replaced or dropped: a character that the code
// page cannot hold, or a byte that it leaves unassigned, stops the conversion
// and says where. In UTF-8, where the symbols could also be text, bytes that
// stand for U+240A or U+240D are refused rather than shown as a line feed or
// a carriage return.
"use strict";

import {CODE_PAGES} from "./code_pages.js";

// Every code page offered, in the order shown; the first is the default.
export const CODE_PAGE_NAMES = [...CODE_PAGES.map((p) => p.name), "UTF-8"];

const LINE_FEED_SYMBOL = 0x240a;  // a lone LF, with the line break after it
const CARRIAGE_RETURN_SYMBOL = 0x240d;  // a lone CR
const UNASSIGNED = 0xffff;
// What Shift+Enter types: a lone LF.
export const LONE_LINE_FEED = "\u240a\n";

const openedPages = new Map();

// The code page of one of CODE_PAGE_NAMES, with its lookup tables.
export function codePageNamed(name) {
  if (openedPages.has(name)) return openedPages.get(name);
  let page;
  if (name === "UTF-8") {
    page = {name, utf8: true};
  } else {
    const entry = CODE_PAGES.find((p) => p.name === name);
    if (!entry) throw new Error("unknown code page " + name);
    const toChar = new Uint16Array(256);
    const toByte = new Int16Array(65536).fill(-1);
    for (let byte = 0; byte < 256; ++byte) {
      const code = byte < 128 ? byte : entry.high.charCodeAt(byte - 128);
      toChar[byte] = code;
      if (code !== UNASSIGNED) toByte[code] = byte;
    }
    page = {name, utf8: false, toChar, toByte};
  }
  openedPages.set(name, page);
  return page;
}

function characterName(text, index) {
  const code = text.codePointAt(index);
  return "character U+" + code.toString(16).toUpperCase().padStart(4, "0");
}

// Line and column (from 1, in characters) of `index` in a box's text.
export function positionIn(text, index) {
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
export function boxTextFailure(box, text, error) {
  const at = positionIn(text, error.index);
  const name = box === "upper" ? "Upper box" : "Lower box";
  return `${name}, line ${at.line}, column ${at.column}: ${error.message}`;
}

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
const BOX_BREAKS = /\u240a\n?|\n|\u240d/g;
const BOX_BREAK_CHARACTERS = {"\n": "\r\n", "\u240a": "\n", "\u240a\n": "\n", "\u240d": "\r"};

// The characters a box's text stands for, line breaks as they are (CR LF,
// lone LF, lone CR): what Copy puts on the clipboard.
//   "a\nb\u240a\nc\u240d" -> "a\r\nb\nc\r"
export function boxTextToCharacters(text) {
  return text.replace(BOX_BREAKS, (c) => BOX_BREAK_CHARACTERS[c]);
}

// The bytes of a box's text: {bytes} or {error: {index, message}}.
export function boxTextToBytes(text, page) {
  if (page.utf8) {
    const broken = text.search(LONE_SURROGATE);
    if (broken >= 0) {
      return {error: {index: broken, message: "a broken character (half of a UTF-16 surrogate pair) cannot be converted"}};
    }
    return {bytes: new TextEncoder().encode(boxTextToCharacters(text))};
  }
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
    } else if (code === LINE_FEED_SYMBOL) {
      bytes[n++] = 10;
      if (text.charCodeAt(i + 1) === 10) ++i;
    } else if (code === CARRIAGE_RETURN_SYMBOL) {
      bytes[n++] = 13;
    } else {
      const byte = toByte[code];
      if (byte < 0) {
        return {error: {index: i, message: characterName(text, i) + " cannot be written in " + page.name}};
      }
      bytes[n++] = byte;
    }
  }
  return {bytes: bytes.subarray(0, n)};
}

function byteName(byte) {
  return "byte " + byte + " (0x" + byte.toString(16).toUpperCase().padStart(2, "0") + ")";
}

// Shows single-byte code page bytes as box text, piece by piece: a 13 at
// the end of one piece waits for the next, which tells whether it starts a
// line break. With `exact`, the characters themselves (CR and LF as they
// are), for the clipboard.
class SingleByteToBoxText {
  constructor(page, exact) {
    this.page = page;
    this.exact = exact;
    this.decoder = new TextDecoder("utf-16le");
    this.pendingReturn = false;
    this.offset = 0;  // of the next byte, over all pieces
  }

  // {text} or {error: {index, message}} with `index` over all pieces.
  feed(bytes) {
    const {toChar} = this.page;
    const units = new Uint16Array(2 * bytes.length + 1);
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
      if (byte === 13 && !this.exact) {
        if (i + 1 === bytes.length) {
          this.pendingReturn = true;
        } else if (bytes[i + 1] === 10) {
          units[n++] = 10;
          ++i;
        } else {
          units[n++] = CARRIAGE_RETURN_SYMBOL;
        }
      } else if (byte === 10 && !this.exact) {
        units[n++] = LINE_FEED_SYMBOL;
        units[n++] = 10;
      } else {
        const code = toChar[byte];
        if (code === UNASSIGNED) {
          return {error: {index: this.offset + i, message: byteName(byte) + " is not valid in " + this.page.name}};
        }
        units[n++] = code;
      }
    }
    this.offset += bytes.length;
    return {text: this.decoder.decode(units.subarray(0, n))};
  }

  finish() {
    const text = this.pendingReturn ? String.fromCharCode(CARRIAGE_RETURN_SYMBOL) : "";
    this.pendingReturn = false;
    return {text};
  }
}

// Where the valid UTF-8 at the start of `bytes` ends: {bad} at the first
// byte of a sequence that is not UTF-8 (overlong forms, surrogates and
// values over U+10FFFF included), or {end} where an incomplete last sequence
// starts (the length when there is none).
export function checkUtf8(bytes) {
  const n = bytes.length;
  let i = 0;
  while (i < n) {
    const lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    let length = 0;
    let low = 0x80;  // the range of the second byte
    let high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead === 0xe0) low = 0xa0;
      if (lead === 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead === 0xf0) low = 0x90;
      if (lead === 0xf4) high = 0x8f;
    } else {
      return {bad: i};
    }
    for (let k = 1; k < length; ++k) {
      if (i + k === n) return {end: i};
      const next = bytes[i + k];
      if (k === 1 ? next < low || next > high : next < 0x80 || next > 0xbf) return {bad: i};
    }
    i += length;
  }
  return {end: n};
}

// Whether `bytes` (the start of a file, cut anywhere) look like UTF-8 text
// with something beyond ASCII: what a single-byte code page shows as
// mojibake ("CafÃ©").
export function looksLikeUtf8(bytes, whole) {
  const checked = checkUtf8(bytes);
  if (checked.bad !== undefined || (whole && checked.end !== bytes.length)) return false;
  return bytes.some((byte) => byte >= 0x80);
}

const SYMBOLS_AS_TEXT = /[\u240a\u240d]/;
const BYTE_BREAKS = /\r\n|\r|\n/g;
const BYTE_BREAK_SYMBOLS = {"\r\n": "\n", "\r": "\u240d", "\n": LONE_LINE_FEED};

// Shows UTF-8 bytes as box text, piece by piece: a character or a CR LF may
// be split between two pieces. With `exact`, the characters themselves.
class Utf8ToBoxText {
  constructor(page, exact) {
    this.page = page;
    this.exact = exact;
    this.decoder = new TextDecoder("utf-8", {ignoreBOM: true});  // a BOM is text like any other
    this.carry = new Uint8Array(0);  // the start of a character split off the last piece
    this.pendingReturn = false;
    this.offset = 0;  // of this.carry's first byte, over all pieces
  }

  feed(bytes) {
    const joined = new Uint8Array(this.carry.length + bytes.length);
    joined.set(this.carry);
    joined.set(bytes, this.carry.length);
    const checked = checkUtf8(joined);
    if (checked.bad !== undefined) return this.refuse(checked.bad, byteName(joined[checked.bad]) + " is not valid UTF-8");
    let text = this.decoder.decode(joined.subarray(0, checked.end));
    this.offset += checked.end;
    this.carry = joined.slice(checked.end);
    if (this.exact) return {text};
    const symbol = text.search(SYMBOLS_AS_TEXT);
    if (symbol >= 0) {
      this.offset -= checked.end;
      const at = new TextEncoder().encode(text.slice(0, symbol)).length;
      return this.refuse(at, characterName(text, symbol) + " cannot be shown in a box as itself");
    }
    if (this.pendingReturn) text = "\r" + text;
    this.pendingReturn = text.endsWith("\r");
    if (this.pendingReturn) text = text.slice(0, -1);
    return {text: text.replace(BYTE_BREAKS, (b) => BYTE_BREAK_SYMBOLS[b])};
  }

  finish() {
    if (this.carry.length > 0) return this.refuse(0, byteName(this.carry[0]) + " is not valid UTF-8");
    const text = this.pendingReturn ? "\u240d" : "";
    this.pendingReturn = false;
    return {text};
  }

  refuse(at, message) {
    return {error: {index: this.offset + at, message}};
  }
}

// Bytes of a single-byte code page as UTF-8, piece by piece, for a notation
// that counts characters: feed(bytes) gives {bytes} or {error: {index,
// message}}, `index` counted over all pieces. Line breaks are bytes like any
// other here: 13 and 10 stay 13 and 10.
export class SingleByteToUtf8 {
  constructor(page) {
    this.page = page;
    this.decoder = new TextDecoder("utf-16le");
    this.encoder = new TextEncoder();
    this.offset = 0;
  }

  feed(bytes) {
    const {toChar} = this.page;
    const units = new Uint16Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) {
      const code = toChar[bytes[i]];
      if (code === UNASSIGNED) {
        return {error: {index: this.offset + i, message: byteName(bytes[i]) + " is not valid in " + this.page.name}};
      }
      units[i] = code;
    }
    this.offset += bytes.length;
    return {bytes: this.encoder.encode(this.decoder.decode(units))};
  }
}

// Where the byte at `offset` of boxTextToBytes(text, page) came from: the
// index of its character in `text` (the text's length past its end).
export function boxTextIndexOfByte(text, page, offset) {
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    const code = text.codePointAt(i);
    let size = 1;
    if (code === 10) {
      size = 2;
    } else if (page.utf8 && code !== LINE_FEED_SYMBOL && code !== CARRIAGE_RETURN_SYMBOL) {
      size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    bytes += size;
    if (bytes > offset) return i;
    if (code >= 0x10000) ++i;
    if (code === LINE_FEED_SYMBOL && text.charCodeAt(i + 1) === 10) ++i;
  }
  return text.length;
}

// A converter of bytes in `page` to box text: feed(bytes) and finish() each
// give {text} or {error: {index, message}}, `index` counted over all pieces.
// With `exact`, the text is the characters themselves, for the clipboard.
export function bytesToBoxText(page, exact = false) {
  return page.utf8 ? new Utf8ToBoxText(page, exact) : new SingleByteToBoxText(page, exact);
}

// The whole box text of `bytes`: {text} or {error}.
export function bytesToText(bytes, page) {
  const converter = bytesToBoxText(page);
  const result = converter.feed(bytes);
  if (result.error) return result;
  const end = converter.finish();
  return end.error ? end : {text: result.text + end.text};
}
