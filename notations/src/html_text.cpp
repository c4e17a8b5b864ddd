#include "html_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "read_failure.h"
#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

[[noreturn]] void Fail(std::size_t pos, std::string message) {
  throw ReadFailure{pos, std::move(message)};
}

struct Entity {
  std::string_view name;
  char text;
  bool legacy;  // a browser reads it without its ';' too
};
constexpr Entity kEntities[] = {{"amp", '&', true},
                                {"lt", '<', true},
                                {"gt", '>', true},
                                {"quot", '"', true},
                                {"apos", '\'', false}};

}  // namespace

bool ReadHtmlText(std::string_view text, std::size_t& pos, bool final, bool scan, std::size_t base,
                  TextSink& sink, HtmlTextState& state) {
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    const std::size_t run_end = amp == std::string_view::npos ? text.size() : amp;
    if (scan && run_end > pos) return true;
    sink.Bytes(text.substr(pos, run_end - pos));
    pos = run_end;
    if (pos >= text.size()) break;
    if (pos + 2 >= text.size() && !final) return false;
    if (pos + 1 < text.size() && text[pos + 1] == '#') {
      // &#97; &#x61; as a browser reads them: any number of digits (leading
      // zeros too), the ';' optional, the reference ending at the first byte
      // that is no digit. Unlike a browser, &#128; to &#159; stay those
      // codes (a browser reads them as windows-1252 bytes: &#128; is the
      // euro sign), as the HTML writer writes such codes.
      const bool hex = pos + 2 < text.size() && Lower(text[pos + 2]) == 'x';
      const unsigned radix = hex ? 16 : 10;
      const std::size_t from = pos + (hex ? 3 : 2);
      std::size_t i = from;
      std::uint64_t value = 0;
      for (; i < text.size(); ++i) {
        const int d = HexValue(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= radix) break;
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(d), 0x110000);
      }
      if (i >= text.size() && !final) return false;  // more digits or a ';' may follow
      if (i == from) {
        if (scan) return true;
        Fail(pos, "an & that starts no entity (write &amp;): &# without digits");
      }
      if (value > 0x10FFFF) Fail(pos, "the entity is beyond U+10FFFF");
      sink.CodePoint(static_cast<std::uint32_t>(value), base + pos);
      ++state.codes;
      pos = i < text.size() && text[i] == ';' ? i + 1 : i;
      state.end = pos;
      continue;
    }
    std::size_t name_end = pos + 1;
    while (name_end < text.size() && name_end - pos < 12 && IsIdentifierChar(text[name_end])) {
      ++name_end;
    }
    if (name_end >= text.size() && !final) return false;
    const bool semicolon = name_end < text.size() && text[name_end] == ';';
    const std::string_view name = text.substr(pos + 1, name_end - pos - 1);
    const Entity* known = nullptr;
    if (!scan) {
      for (const Entity& entity : kEntities) {
        if (semicolon ? name == entity.name
                      : entity.legacy && name.substr(0, entity.name.size()) == entity.name) {
          known = &entity;
        }
      }
    }
    if (known == nullptr) {
      if (scan) return true;
      if (!semicolon) Fail(pos, "an & that starts no entity (write &amp;)");
      Fail(pos, "an entity that is not read: " + std::string(text.substr(pos, name_end + 1 - pos)));
    }
    sink.Byte(static_cast<unsigned char>(known->text));
    pos += 1 + known->name.size() + (semicolon ? 1 : 0);
    state.end = pos;
  }
  return final || scan;
}

}  // namespace glyphmill::notations
