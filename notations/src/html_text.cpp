#include "html_text.h"

#include <cstdint>
#include <string>

#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

}  // namespace

bool ReadHtmlText(std::string_view text, std::size_t& pos, bool final, bool scan, std::size_t base,
                  TextSink& sink, HtmlTextState& state) {
  struct Entity {
    std::string_view name;
    char text;
  };
  static constexpr Entity kEntities[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    const std::size_t run_end = amp == std::string_view::npos ? text.size() : amp;
    if (scan && run_end > pos) return true;
    sink.Bytes(text.substr(pos, run_end - pos));
    pos = run_end;
    if (pos >= text.size()) break;
    // An entity: &#97; &#x61; &amp;
    std::size_t semicolon = pos + 1;
    while (semicolon < text.size() && semicolon - pos < 12 && text[semicolon] != ';' &&
           text[semicolon] != '&')
      ++semicolon;
    if (semicolon >= text.size() && !final) return false;
    if (semicolon >= text.size() || text[semicolon] != ';') {
      if (scan) return true;
      Fail(pos, "an & that starts no entity (write &amp;)");
    }
    if (pos + 1 < text.size() && text[pos + 1] == '#') {
      const bool hex = pos + 2 < text.size() && Lower(text[pos + 2]) == 'x';
      const std::size_t from = pos + (hex ? 3 : 2);
      std::uint64_t value = 0;
      if (from == semicolon) Fail(pos, "an entity without digits");
      for (std::size_t i = from; i < semicolon; ++i) {
        const int d = HexValue(text[i]);
        if (d < 0 || d >= (hex ? 16 : 10)) Fail(pos, "not a number in the entity");
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
      }
      if (value > 0x10FFFF) Fail(pos, "the entity is beyond U+10FFFF");
      sink.CodePoint(static_cast<std::uint32_t>(value), base + pos);
      ++state.codes;
    } else {
      bool known = false;
      if (!scan) {
        for (const Entity& entity : kEntities) {
          if (text.substr(pos + 1, semicolon - pos) == entity.name) {
            sink.Byte(static_cast<unsigned char>(entity.text));
            known = true;
          }
        }
      }
      if (!known) {
        if (scan) return true;
        Fail(pos,
             "an entity that is not read: " + std::string(text.substr(pos, semicolon + 1 - pos)));
      }
    }
    pos = semicolon + 1;
    state.end = pos;
  }
  return final || scan ? true : false;
}

}  // namespace glyphmill::notations
