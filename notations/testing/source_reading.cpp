#include "source_reading.h"

namespace glyphmill::notations::testing {

SourceReading ReadSourceInPieces(std::string_view file, const std::vector<std::size_t>& cuts,
                                 bool in_place) {
  SourceReading reading;
  SourceText source;
  std::string spare = "left from before";
  const auto feed = [&](std::string_view piece) {
    if (in_place) {
      reading.text.append(source.Text(piece, spare));
      spare.clear();  // only what a refusing Text leaves there is added below
    } else {
      source.Feed(piece, reading.text);
    }
  };
  try {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      feed(file.substr(from, cut - from));
      from = cut;
    }
    feed(file.substr(from));
    source.Finish(reading.text);
  } catch (const NotationError& e) {
    // What came before the refusal, as Feed leaves it in its `out`.
    if (in_place) reading.text += spare;
    reading.refused_at = e.Offset();
    reading.message = e.what();
  }
  reading.encoding = source.Encoding();
  return reading;
}

}  // namespace glyphmill::notations::testing
