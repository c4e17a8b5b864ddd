#pragma once
// A field walk in a form that does not depend on which fields the walker
// handed over in bulk as plain: the codes of every field, and the readings
// (with their texts) of the fields that are not plain.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/decode_fields.h"

namespace glyphmill::testing {

struct WalkedField {
  FieldReading reading;  // its text cleared; see `text`
  std::string text;
};

struct Walked {
  std::string codes;
  std::vector<WalkedField> fields;
  std::size_t in_bulk = 0;  // fields handed over by OnPlainFields
};

// A field of the kind that OnPlainFields may stand for: one to three digits
// from its first byte on, nothing ignored, worth 10 to 254.
inline bool IsPlain(const FieldReading& field) {
  if (!field.has_number || field.limited || field.has_ignored) return false;
  if (field.code < 10 || field.code > 254) return false;
  if (field.text_begin.offset != field.begin.offset || field.text.size() != field.number_size ||
      field.text.size() > 3) {
    return false;
  }
  for (const char c : field.text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

class WalkCollector final : public FieldSink {
 public:
  void OnField(const FieldReading& field) override {
    walked.codes += static_cast<char>(field.code);
    if (IsPlain(field)) return;
    walked.fields.push_back({field, std::string(field.text)});
    walked.fields.back().reading.text = {};
  }
  void OnPlainFields(std::string_view codes) override {
    walked.codes += codes;
    walked.in_bulk += codes.size();
  }
  Walked walked;
};

inline Walked WalkPieces(const std::vector<std::string_view>& pieces) {
  WalkCollector collector;
  FieldWalker walker(collector);
  for (const std::string_view piece : pieces) walker.Feed(piece);
  walker.Finish();
  return collector.walked;
}

}  // namespace glyphmill::testing
