// The notations that the page writes and reads, one entry per notation and
// unit, in the order of the chooser; the first is the core's own.
//   name: the notation library's name (glyphmill-cli's --notation NAME)
//   unit: what one code counts: "bytes" of the text in the code page, or
//         "utf16" units / "codepoints" of the text as Unicode
//   label: what the chooser shows; example: what "ab" becomes; short: what
//         the buttons and the lower box call it ("Text to JS")
// The node tests check that this list holds every notation and unit of the
// library, each once.
"use strict";

export const NOTATION_CHOICES = [
  {name: "chr$", unit: "bytes", short: "CHR$", label: "chr$", example: "CHR$(97, 98)"},
  {name: "basic", unit: "bytes", short: "BASIC", label: "basic", example: "CHR$(97) + CHR$(98)"},
  {name: "vb", unit: "bytes", short: "VB", label: "vb", example: "Chr(97) & Chr(98)"},
  {name: "vb", unit: "utf16", short: "VB", label: "vb (UTF-16)", example: "ChrW(97) & ChrW(98)"},
  {name: "js", unit: "utf16", short: "JS", label: "js", example: "String.fromCharCode(97, 98)"},
  {name: "python", unit: "bytes", short: "Python", label: "python", example: "bytes([97, 98])"},
  {name: "python", unit: "codepoints", short: "Python", label: "python (code points)", example: "chr(97) + chr(98)"},
  {name: "c", unit: "bytes", short: "C", label: "c", example: "{97, 98}"},
  {name: "csharp", unit: "bytes", short: "C#", label: "csharp", example: "new byte[] { 97, 98 }"},
  {name: "csharp", unit: "utf16", short: "C#", label: "csharp (UTF-16)", example: "\"\" + (char)97 + (char)98"},
  {name: "powershell", unit: "utf16", short: "PowerShell", label: "powershell", example: "\"\" + [char]97 + [char]98"},
  {name: "sql", unit: "bytes", short: "SQL", label: "sql", example: "CHAR(97) + CHAR(98)"},
  {name: "sql-pipes", unit: "bytes", short: "SQL", label: "sql-pipes", example: "CHR(97) || CHR(98)"},
  {name: "html", unit: "codepoints", short: "HTML", label: "html", example: "&#97;&#98;"},
  {name: "decimal", unit: "bytes", short: "decimal", label: "decimal", example: "97, 98"},
  {name: "hex", unit: "bytes", short: "hex", label: "hex", example: "61 62"},
];
// The chooser's last entry: decode finds the notation, encode writes chr$.
export const DETECT_CHOICE = "detect";

// The chooser's value of an entry: "vb" for a notation's first unit, "vb utf16" for another.
export function notationChoiceValue(choice) {
  const first = NOTATION_CHOICES.find((c) => c.name === choice.name);
  return first === choice ? choice.name : `${choice.name} ${choice.unit}`;
}

// The entry of a chooser value, or undefined (for "detect" too).
export function notationChoiceOf(value) {
  return NOTATION_CHOICES.find((c) => notationChoiceValue(c) === value);
}

// The notation's first entry, for a decoded or detected name: decoding
// always reads in the notation's first unit.
export function notationChoiceNamed(name) {
  return NOTATION_CHOICES.find((c) => c.name === name);
}

