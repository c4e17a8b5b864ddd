// The notations that the page writes and reads: one chooser entry per
// notation and unit of the notation library, in the library's order (the
// first is the core's own), made from what the WebAssembly module says
// (coreNotations). Each entry:
//   name: the notation library's name (glyphmill-cli's --notation NAME)
//   unit: what one code counts: "bytes" of the text in the code page, or
//         "utf16" units / "codepoints" of the text as Unicode
//   value: the chooser's value, "vb" for a notation's first unit and
//         "vb utf16" for another
//   label: what the chooser shows, "vb" or "vb (UTF-16)"
//   short: what the buttons and the lower box call it ("Text to VB")
"use strict";

// The chooser's last entry: decode finds the notation, encode writes chr$.
export const DETECT_CHOICE = "detect";

// How the page names a notation on its buttons; a notation the page does
// not know yet goes by its library name.
const SHORT_NAMES = {
  "chr$": "CHR$", basic: "BASIC", vb: "VB", js: "JS", python: "Python", c: "C", csharp: "C#",
  powershell: "PowerShell", sql: "SQL", "sql-pipes": "SQL", html: "HTML",
};

const UNIT_LABELS = {bytes: "bytes", utf16: "UTF-16", codepoints: "code points"};

// The chooser's entries for `notations`, [{name, units}] as coreNotations gives them.
//   [{name: "vb", units: ["bytes", "utf16"]}] ->
//     [{name: "vb", unit: "bytes", value: "vb", label: "vb", short: "VB"},
//      {name: "vb", unit: "utf16", value: "vb utf16", label: "vb (UTF-16)", short: "VB"}]
export function notationChoices(notations) {
  return notations.flatMap(({name, units}) => units.map((unit, i) => ({
    name,
    unit,
    value: i === 0 ? name : `${name} ${unit}`,
    label: i === 0 ? name : `${name} (${UNIT_LABELS[unit] || unit})`,
    short: SHORT_NAMES[name] || name,
  })));
}

// The entry of a chooser value, or undefined (for "detect" too).
export function notationChoiceOf(choices, value) {
  return choices.find((c) => c.value === value);
}

// The notation's first entry, for a decoded or detected name: decoding
// always reads in the notation's first unit.
export function notationChoiceNamed(choices, name) {
  return choices.find((c) => c.name === name);
}
