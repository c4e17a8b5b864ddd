// Hand-written test sample for the glyphmill scanner: a loader that writes
// its property names as strings made only of escapes.
var g = typeof window !== "undefined" ? window : globalThis;
var run = g["\x65\x76\x61\x6c"];
var doc = g['\u0064\u006f\u0063\u0075\u006d\u0065\u006e\u0074'];
var badge = "\u{1F4B3}";
var letter = "\127";
var tag = "\x3c\x69\x66\x72\x61\x6d\x65\x3e";
var attr = 'sr' + "\x63";

function warn(text) {
  console.warn("loader: " + text + "\n");
}

var parts = ["\x68\x74\x74\x70\x73", "://", "cdn.example.org"];
var url = parts.join("");
var unicodeName = "caf\u00e9";
var label = "Price:\t" + (12.5).toFixed(2);

if (doc && doc.body) {
  var el = doc.createElement("\x64\x69\x76");
  el.innerHTML = tag.replace(">", " " + attr + "='" + url + "'>");
  doc.body.appendChild(el);
} else {
  warn("no document; " + badge + " " + letter);
}
run && run(String.fromCharCode(49, 43, 49));
