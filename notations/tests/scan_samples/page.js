const a = String.fromCharCode(104, 0x74, 0x74 + 0, 112);
const b = "ev" + String.fromCharCode(
    97, 108);
let c = window.String.fromCharCode(65);
const d = String.fromCharCode(n);
const e = myString.fromCharCode(1);
const f = String.fromCharCode(0xD83D, 0xDE00) + "!";
