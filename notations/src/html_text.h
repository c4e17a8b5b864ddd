#pragma once
// HTML text with numeric character references in it, read as a browser
// ends them: &#97; &#x61; &#106&#97 (no ';') &#00097; and, in a whole input,
// the named references of markup (&amp; &lt; &gt; &quot; &apos;; the first
// four without ';' too).

#include <cstddef>
#include <string_view>

#include "text_sink.h"

namespace glyphmill::notations {

struct HtmlTextState {
  std::size_t codes = 0;  // references read
  std::size_t end = 0;    // past the last reference, for a scan
};

// Reads on from `pos`. A whole input (`scan` false) is all text: false until
// `final`. A scan stops (true) at the first byte that is no reference, `pos`
// there. Without `final`, false when the piece ends inside a reference, `pos`
// at its '&'. Throws ReadFailure.
bool ReadHtmlText(std::string_view text, std::size_t& pos, bool final, bool scan, std::size_t base,
                  TextSink& sink, HtmlTextState& state);

}  // namespace glyphmill::notations
