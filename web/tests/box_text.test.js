// The page's box text rules and code page tables, in node.
import test from "node:test";
import assert from "node:assert/strict";

import {
  CODE_PAGE_NAMES, codePageNamed, positionIn, boxTextToBytes, boxTextToCharacters, bytesToBoxText, bytesToText,
  SingleByteToUtf8, boxTextIndexOfByte, looksLikeUtf8,
} from "../page/box_text.js";

const Open = codePageNamed;
const windows1252 = Open("Windows-1252");
const utf8 = Open("UTF-8");

test("box text to bytes", () => {
  const rows = [
    {name: "line break is CR LF", text: "a\nb", bytes: [97, 13, 10, 98]},
    {name: "lone LF is its symbol and a line break", text: "a\u240a\nb", bytes: [97, 10, 98]},
    {name: "lone LF symbol whose line break was deleted", text: "a\u240ab", bytes: [97, 10, 98]},
    {name: "lone LF symbol, then a line break of its own", text: "\u240a\n\n", bytes: [10, 13, 10]},
    {name: "lone CR is its symbol", text: "\u240d", bytes: [13]},
    {name: "CR symbol then line break", text: "\u240d\n", bytes: [13, 13, 10]},
    {name: "euro sign in Windows-1252", text: "€", bytes: [0x80]},
    {name: "unassigned byte as its C1 control", text: "\u0081\u009d", bytes: [0x81, 0x9d]},
    {name: "tab and no-break space", text: "\t\u00a0", bytes: [9, 0xa0]},
    {name: "empty", text: "", bytes: []},
  ];
  for (const row of rows) {
    assert.deepEqual(Array.from(boxTextToBytes(row.text, windows1252).bytes), row.bytes, row.name);
  }
});

test("bytes to box text", () => {
  const rows = [
    {name: "CR LF is a line break", bytes: [97, 13, 10, 98], text: "a\nb"},
    {name: "lone LF", bytes: [10], text: "\u240a\n"},
    {name: "lone CR, also last", bytes: [13, 97, 13], text: "\u240da\u240d"},
    {name: "CR CR LF", bytes: [13, 13, 10], text: "\u240d\n"},
    {name: "LF CR is no CR LF", bytes: [10, 13], text: "\u240a\n\u240d"},
  ];
  for (const row of rows) {
    assert.deepEqual(bytesToText(Uint8Array.from(row.bytes), windows1252), {text: row.text}, row.name);
  }
});

test("a CR LF split between two pieces is still one line break", () => {
  const converter = bytesToBoxText(windows1252);
  const pieces = [[97, 13], [10, 13], [98], [13]].map((p) => converter.feed(Uint8Array.from(p)).text);
  pieces.push(converter.finish().text);
  assert.equal(pieces.join(""), "a\n\u240db\u240d");
});

test("refusals name the character or byte and where", () => {
  const latin1 = Open("ISO-8859-1");
  assert.deepEqual(boxTextToBytes("ab\ncd€", latin1).error, {
    index: 5,
    message: "character U+20AC cannot be written in ISO-8859-1",
  });
  assert.deepEqual(positionIn("ab\ncd€", 5), {line: 2, column: 3});
  // A character outside the BMP counts as one column and is named whole.
  assert.deepEqual(boxTextToBytes("\u{1F600}", windows1252).error.message,
                   "character U+1F600 cannot be written in Windows-1252");
  assert.deepEqual(positionIn("\u{1F600}x", 2), {line: 1, column: 2});
  assert.deepEqual(bytesToText(Uint8Array.of(97, 0x81), Open("Windows-1250")).error, {
    index: 1,
    message: "byte 129 (0x81) is not valid in Windows-1250",
  });
});

test("code page tables agree with known characters", () => {
  // Worked out from the code pages' published charts.
  const rows = [
    ["Windows-1252", 0x80, "€"], ["Windows-1252", 0x9f, "Ÿ"], ["Windows-1252", 0x8d, "\u008d"],
    ["Windows-1250", 0x8a, "Š"], ["Windows-1251", 0xc0, "А"], ["Windows-1253", 0xc1, "Α"],
    ["Windows-1255", 0xe0, "א"], ["Windows-874", 0xa1, "ก"], ["ISO-8859-1", 0xa4, "¤"],
    ["ISO-8859-15", 0xa4, "€"], ["ISO-8859-2", 0xa1, "Ą"], ["ISO-8859-5", 0xb0, "А"],
    ["ISO-8859-7", 0xe1, "α"], ["ISO-8859-16", 0xa1, "Ą"], ["ISO-8859-1", 0x41, "A"],
  ];
  for (const [name, byte, char] of rows) {
    assert.equal(String.fromCharCode(Open(name).toChar[byte]), char, `${name} byte ${byte}`);
  }
  // Every ASCII byte is itself in every page; bytes map one to one.
  const singleByte = CODE_PAGE_NAMES.filter((name) => name !== "UTF-8");
  for (const name of singleByte) {
    const opened = Open(name);
    for (let byte = 0; byte < 128; ++byte) assert.equal(opened.toChar[byte], byte, name);
    for (let byte = 0; byte < 256; ++byte) {
      const code = opened.toChar[byte];
      if (code !== 0xffff) assert.equal(opened.toByte[code], byte, `${name} ${byte}`);
    }
  }
  assert.equal(Open("ISO-8859-3").toChar[0xa5], 0xffff, "unassigned in ISO-8859-3");
  assert.equal(CODE_PAGE_NAMES[0], "Windows-1252");
  assert.ok(singleByte.length >= 24);
});

test("UTF-8 box text and bytes", () => {
  assert.deepEqual(Array.from(boxTextToBytes("é\n€\u240a\n\u240d\u{1F600}", utf8).bytes),
                   [0xc3, 0xa9, 13, 10, 0xe2, 0x82, 0xac, 10, 13, 0xf0, 0x9f, 0x98, 0x80]);
  assert.deepEqual(boxTextToBytes("a\ud800b", utf8).error,
                   {index: 1, message: "a broken character (half of a UTF-16 surrogate pair) cannot be converted"});
  assert.deepEqual(bytesToText(Uint8Array.of(0xc3, 0xa9, 13, 10, 10, 13), utf8), {text: "é\n\u240a\n\u240d"});
  assert.deepEqual(bytesToText(Uint8Array.of(0xe2, 0x80, 0xa8), utf8), {text: "\u2028"}, "U+2028 is text like any other");
  assert.deepEqual(bytesToText(Uint8Array.of(0xef, 0xbb, 0xbf, 0x61), utf8), {text: "\ufeffa"}, "a BOM stays");
  const refused = [
    {name: "lone continuation byte", bytes: [0x61, 0x80], index: 1, what: "byte 128 (0x80) is not valid UTF-8"},
    {name: "overlong two bytes", bytes: [0xc0, 0x80], index: 0, what: "byte 192 (0xC0) is not valid UTF-8"},
    {name: "overlong three bytes", bytes: [0xe0, 0x80, 0x80], index: 0, what: "byte 224 (0xE0) is not valid UTF-8"},
    {name: "surrogate", bytes: [0x61, 0xed, 0xa0, 0x80], index: 1, what: "byte 237 (0xED) is not valid UTF-8"},
    {name: "over U+10FFFF", bytes: [0xf4, 0x90, 0x80, 0x80], index: 0, what: "byte 244 (0xF4) is not valid UTF-8"},
    {name: "ends inside a character", bytes: [0x61, 0xe2, 0x82], index: 1, what: "byte 226 (0xE2) is not valid UTF-8"},
    {name: "LF symbol as text", bytes: [0x61, 0xe2, 0x90, 0x8a], index: 1,
     what: "character U+240A cannot be shown in a box as itself"},
    {name: "CR symbol as text", bytes: [0xc3, 0xa9, 0xe2, 0x90, 0x8d], index: 2,
     what: "character U+240D cannot be shown in a box as itself"},
  ];
  for (const row of refused) {
    assert.deepEqual(bytesToText(Uint8Array.from(row.bytes), utf8).error, {index: row.index, message: row.what}, row.name);
  }
});

test("a UTF-8 character or CR LF split between pieces comes out whole", () => {
  const converter = bytesToBoxText(utf8);
  const pieces = [[0xe2], [0x82, 0xac, 13], [10, 0xf0, 0x9f], [0x98, 0x80], [0xef, 0xbb, 0xbf, 13]].map(
    (p) => converter.feed(Uint8Array.from(p)).text);
  pieces.push(converter.finish().text);
  assert.equal(pieces.join(""), "€\n\u{1F600}\ufeff\u240d");
  const later = bytesToBoxText(utf8);
  later.feed(Uint8Array.of(0x61, 0x62));
  assert.deepEqual(later.feed(Uint8Array.of(0xe2, 0x28)).error, {index: 2, message: "byte 226 (0xE2) is not valid UTF-8"});
});

test("a code page's bytes as UTF-8, for a notation of characters", () => {
  const rows = [
    {page: "Windows-1250", bytes: [0x41, 0x8a, 13, 10, 0xff], utf8: [0x41, 0xc5, 0xa0, 13, 10, 0xcb, 0x99]},  // A Š CR LF ˙
    {page: "ISO-8859-5", bytes: [0xb0, 10, 13], utf8: [0xd0, 0x90, 10, 13]},  // А, lone LF and CR as they are
    {page: "Windows-1252", bytes: [0x81], utf8: [0xc2, 0x81]},  // unassigned: its C1 control
  ];
  for (const row of rows) {
    const result = new SingleByteToUtf8(Open(row.page)).feed(Uint8Array.from(row.bytes));
    assert.deepEqual(Array.from(result.bytes), row.utf8, row.page);
  }
  // Offsets count over all pieces; a byte the code page leaves unassigned is refused.
  const converter = new SingleByteToUtf8(Open("Windows-1250"));
  assert.deepEqual(Array.from(converter.feed(Uint8Array.from([0x41, 0x42])).bytes), [0x41, 0x42]);
  assert.deepEqual(converter.feed(Uint8Array.from([0x43, 0x81])).error,
                   {index: 3, message: "byte 129 (0x81) is not valid in Windows-1250"});
});

test("the character that a byte of a box's bytes came from", () => {
  // "a\nb€😀c" in UTF-8: a, CR LF, b, three bytes of €, four of 😀, c.
  const text = "a\nb€😀c";
  const utf8Rows = [[0, 0], [1, 1], [2, 1], [3, 2], [4, 3], [6, 3], [7, 4], [10, 4], [11, 6], [12, 7]];
  for (const [offset, index] of utf8Rows) {
    assert.equal(boxTextIndexOfByte(text, utf8, offset), index, `UTF-8 byte ${offset}`);
  }
  // In Windows-1252 every character is one byte but the line break two;
  // a lone LF (its symbol and line break) and a lone CR are one byte in both.
  const rows = [[0, 0], [2, 1], [3, 2], [4, 3], [5, 4], [6, 6]];
  for (const [offset, index] of rows) {
    assert.equal(boxTextIndexOfByte("a\nb€\u240a\n\u240d", windows1252, offset), index, `Windows-1252 byte ${offset}`);
  }
  assert.equal(boxTextIndexOfByte("\u240a\nx", utf8, 1), 2, "a lone LF is one byte in UTF-8 too");
});

test("Copy's characters: line breaks as the bytes they stand for", () => {
  const rows = [
    {name: "CR LF", text: "a\nb", characters: "a\r\nb"},
    {name: "lone LF", text: "a\u240a\nb", characters: "a\nb"},
    {name: "lone LF symbol alone", text: "a\u240ab", characters: "a\nb"},
    {name: "lone CR", text: "\u240dx\u240d", characters: "\rx\r"},
    {name: "nothing else changes", text: "é\t\u2028", characters: "é\t\u2028"},
  ];
  for (const row of rows) assert.equal(boxTextToCharacters(row.text), row.characters, row.name);
  // Bytes as their characters, for a held text's Copy: split CR LF included.
  for (const page of [windows1252, utf8]) {
    const exact = bytesToBoxText(page, true);
    const pieces = [[97, 13], [10, 10], [13]].map((p) => exact.feed(Uint8Array.from(p)).text);
    pieces.push(exact.finish().text);
    assert.equal(pieces.join(""), "a\r\n\n\r", page.name);
  }
});

test("what looks like UTF-8 read in a single-byte code page", () => {
  const rows = [
    {name: "UTF-8 letters", bytes: [0x43, 0x61, 0x66, 0xc3, 0xa9], whole: true, looks: true},
    {name: "ASCII only", bytes: [0x41, 0x42], whole: true, looks: false},
    {name: "Windows-1252 letters", bytes: [0x43, 0x61, 0x66, 0xe9], whole: true, looks: false},
    {name: "cut inside a character, file goes on", bytes: [0xc3, 0xa9, 0xe2, 0x82], whole: false, looks: true},
    {name: "ends inside a character", bytes: [0xc3, 0xa9, 0xe2, 0x82], whole: true, looks: false},
  ];
  for (const row of rows) assert.equal(looksLikeUtf8(Uint8Array.from(row.bytes), row.whole), row.looks, row.name);
});
