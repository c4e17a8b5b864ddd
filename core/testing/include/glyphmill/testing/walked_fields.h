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

// What a walk that takes limited fields in bulk gives: the codes, the
// limited fields (those counted in bulk among them), and what OnInput got.
struct CountedInBulk {
  std::string codes;
  std::size_t limited = 0;
  std::size_t in_bulk = 0;
  std::string input;               // every span OnInput got, in order
  bool short_fields_plain = true;  // its short-field spans hold digits, commas and blanks only
};

class BulkCounter final : public FieldSink {
 public:
  void OnField(const FieldReading& field) override {
    counted.codes += static_cast<char>(field.code);
    if (field.limited) ++counted.limited;
  }
  void OnPlainFields(std::string_view codes) override { counted.codes += codes; }
  bool TakesLimitedInBulk() const override { return true; }
  void OnLimitedPlainFields(std::size_t count) override {
    counted.limited += count;
    counted.in_bulk += count;
  }
  void OnInput(std::string_view bytes, bool short_fields) override {
    counted.input += bytes;
    if (!short_fields) return;
    for (const char c : bytes) {
      if (!(c >= '0' && c <= '9') && c != ',' && c != ' ') counted.short_fields_plain = false;
    }
  }
  CountedInBulk counted;
};

// `pieces` walked one after another into a new `Sink`, which is returned.
template <typename Sink>
Sink WalkInto(const std::vector<std::string_view>& pieces) {
  Sink sink;
  FieldWalker walker(sink);
  for (const std::string_view piece : pieces) walker.Feed(piece);
  walker.Finish();
  return sink;
}

inline CountedInBulk CountPiecesInBulk(const std::vector<std::string_view>& pieces) {
  return WalkInto<BulkCounter>(pieces).counted;
}

// The limited fields among those that a walk handed over one by one.
inline std::size_t LimitedFieldsOf(const Walked& walked) {
  std::size_t limited = 0;
  for (const WalkedField& field : walked.fields) limited += field.reading.limited ? 1 : 0;
  return limited;
}

inline Walked WalkPieces(const std::vector<std::string_view>& pieces) {
  return WalkInto<WalkCollector>(pieces).walked;
}

}  // namespace glyphmill::testing
