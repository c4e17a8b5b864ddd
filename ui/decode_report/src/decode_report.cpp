#include "glyphmill/decode_report.h"

#include <algorithm>
#include <cstdio>

#include "glyphmill/decode_codes.h"
#include "glyphmill/notations/detect.h"
#include "glyphmill/notations/notation.h"

namespace glyphmill {
namespace {

// Enough of the input to tell its notation by.
constexpr std::size_t kHeadSize = 4096;
// Bytes of field text quoted in a note.
constexpr std::size_t kQuoted = 16;

// `text` in double quotes on one line: controls, quotes, backslashes and
// bytes above 126 escaped; cut at kQuoted bytes with "..." when longer or
// when the walker cut it.
std::string Quote(std::string_view text, bool maybe_cut) {
  std::string out = "\"";
  for (const char c : text.substr(0, kQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte > 126) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  if (text.size() > kQuoted || maybe_cut) out += "...";
  out += '"';
  return out;
}

std::string CodeWords(unsigned char code) { return code == 9 ? "9 (TAB)" : std::to_string(code); }

std::string Position(const TextPosition& at) {
  return std::to_string(at.line) + ':' + std::to_string(at.column) + ": ";
}

}  // namespace

DecodeReport::DecodeReport() : walker_(*this) {}

std::vector<std::string> DecodeReport::LinesFor(std::string_view notation, std::size_t max_notes,
                                                HintStyle style) {
  DecodeReport report;
  report.Feed(notation);
  report.Finish();
  return report.Lines(max_notes, style);
}

std::string DecodeReport::SummaryFor(std::string_view notation) {
  DecodeReport report;
  report.Feed(notation);
  report.Finish();
  return report.Summary();
}

void DecodeReport::Feed(std::string_view chunk) {
  if (head_.size() < kHeadSize) head_.append(chunk.substr(0, kHeadSize - head_.size()));
  walker_.Feed(chunk);
}

// Points the report's codes at `out` for one call, also when it throws.
class DecodeReport::Decoding {
 public:
  Decoding(std::string*& target, std::string& out) : target_(target) { target_ = &out; }
  ~Decoding() { target_ = nullptr; }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

 private:
  std::string*& target_;
};

void DecodeReport::Feed(std::string_view chunk, std::string& out) {
  const Decoding decoding(out_, out);
  Feed(chunk);
}

void DecodeReport::Finish(std::string& out) {
  const Decoding decoding(out_, out);
  Finish();
}

std::string DecodeReport::Decode(std::string_view notation) {
  std::string out;
  out.reserve(CodeDecoder::MaxOutput(notation.size()));
  Feed(notation, out);
  Finish(out);
  return out;
}

void DecodeReport::OnPlainFields(std::string_view codes) {
  if (out_ != nullptr) out_->append(codes);
}

void DecodeReport::Finish() {
  walker_.Finish();
  // Only the head is kept: a long text is judged by how it starts, and one
  // cut inside a call is not told apart.
  // A clean text needs no hint, though a chr$ text with a final line
  // break reads exactly as meant in another notation too.
  if (Clean()) return;
  const auto found = notations::DetectNotation(head_);
  if (found && *found != notations::NotationId::kChrDollar) {
    notation_ = notations::NotationName(*found);
    AddHint(DecodeHint::kNotation);
  }
}

bool DecodeReport::HasHint(DecodeHint hint) const {
  return std::binary_search(hints_.begin(), hints_.end(), hint);
}

void DecodeReport::OnInput(std::string_view bytes, bool short_fields) {
  // Digits, commas and blanks hold neither pattern.
  if (short_fields) {
    KeepLastBytes(bytes);
  } else {
    ScanRaw(bytes);
  }
}

void DecodeReport::KeepLastBytes(std::string_view chunk) {
  last_bytes_ = chunk.size() >= 4 ? std::string(chunk.substr(chunk.size() - 4))
                                  : (last_bytes_ + std::string(chunk));
  if (last_bytes_.size() > 4) last_bytes_.erase(0, last_bytes_.size() - 4);
}

void DecodeReport::ScanRaw(std::string_view chunk) {
  if (chunk.empty()) return;
  // "&H", which loses its H.
  if (!HasHint(DecodeHint::kLowerCaseHex)) {
    if (last_bytes_.ends_with('&') && chunk.front() == 'H') AddHint(DecodeHint::kLowerCaseHex);
    for (std::size_t at = chunk.find('&'); at != std::string_view::npos && at + 1 < chunk.size();
         at = chunk.find('&', at + 1)) {
      if (chunk[at + 1] == 'H') {
        AddHint(DecodeHint::kLowerCaseHex);
        break;
      }
    }
  }
  // "chr(", "chr$(", "Chr$(" and the like: lower-case letters stay in the field.
  if (!HasHint(DecodeHint::kCapitalName)) {
    for (std::size_t at = chunk.find('('); at != std::string_view::npos;
         at = chunk.find('(', at + 1)) {
      // The four bytes before the parenthesis, some perhaps from earlier pieces.
      std::string before = at >= 4 ? std::string(chunk.substr(at - 4, 4))
                                   : last_bytes_ + std::string(chunk.substr(0, at));
      if (before.size() > 4) before.erase(0, before.size() - 4);
      if (before.ends_with('$')) before.pop_back();
      if (before.size() < 3) continue;
      const std::string_view name = std::string_view(before).substr(before.size() - 3);
      bool lower = false;
      bool matches = true;
      for (std::size_t i = 0; i < 3; ++i) {
        lower = lower || name[i] == "chr"[i];
        matches = matches && (name[i] == "chr"[i] || name[i] == "CHR"[i]);
      }
      if (matches && lower) {
        AddHint(DecodeHint::kCapitalName);
        break;
      }
    }
  }
  KeepLastBytes(chunk);
}

void DecodeReport::OnField(const FieldReading& field) {
  if (out_ != nullptr) out_->push_back(static_cast<char>(field.code));
  if (field.has_number && !field.limited && !field.has_ignored) return;
  const std::string_view text = field.text;
  const bool cut = text.size() == FieldReading::kFieldTextLimit;
  using Kind = DecodeNote::Kind;
  if (!field.has_number) {
    if (!CountNote()) return;
    if (text.empty()) {
      notes_.push_back({Kind::kNoNumber, field.begin, "empty field: gives 9 (TAB)"});
    } else {
      notes_.push_back({Kind::kNoNumber, field.text_begin,
                        "no number in " + Quote(text, cut) + ": gives 9 (TAB)"});
    }
    return;
  }
  const std::size_t number_end = std::min(field.number_size, text.size());
  const std::string_view number = text.substr(0, number_end);
  if (field.limited && CountNote()) {
    notes_.push_back({Kind::kLimited, field.text_begin,
                      std::string(number) + " is limited to " + CodeWords(field.code)});
  }
  if (!field.has_ignored) return;
  const bool quoted = field.ignored_index < text.size();
  if (quoted) {
    if (text[field.ignored_index] == ',') AddHint(DecodeHint::kBlankAfterComma);
    if (text.substr(number_end, field.ignored_index - number_end).find('\n') !=
        std::string_view::npos) {
      AddHint(DecodeHint::kOneCall);
    }
  }
  if (!CountNote()) return;
  std::string words = "ignored after the number " + std::string(number);
  if (quoted) words += ": " + Quote(text.substr(field.ignored_index), cut);
  notes_.push_back({Kind::kIgnored, field.ignored, std::move(words)});
}

bool DecodeReport::CountNote() {
  ++note_count_;
  return notes_.size() < kKeptNotes;
}

void DecodeReport::AddHint(DecodeHint hint) {
  // Kept in the order of the enumeration, whatever order the input shows them in.
  const auto place = std::lower_bound(hints_.begin(), hints_.end(), hint);
  if (place == hints_.end() || *place != hint) hints_.insert(place, hint);
}

std::string DecodeReport::HintText(DecodeHint hint, HintStyle style) const {
  switch (hint) {
    case DecodeHint::kBlankAfterComma:
      return "put a blank after each comma: only \", \" separates two codes";
    case DecodeHint::kOneCall:
      return "CHR$(...) on several lines reads as one field: write one CHR$(...) with \", \" "
             "between the codes";
    case DecodeHint::kLowerCaseHex:
      return "write &h for hexadecimal: the upper-case H of &H is dropped, which leaves an "
             "octal number";
    case DecodeHint::kCapitalName:
      return "write CHR$ in capitals: only upper-case C, H and R are dropped";
    case DecodeHint::kNotation:
      return style == HintStyle::kCommandLine
                 ? "this looks like the notation " + notation_ + ": try --notation " + notation_
                 : "this looks like the notation " + notation_;
  }
  return {};
}

std::vector<std::string> DecodeReport::Lines(std::size_t max_notes, HintStyle style) const {
  std::vector<std::string> lines;
  const std::size_t shown = std::min(max_notes, notes_.size());
  for (std::size_t i = 0; i < shown; ++i) lines.push_back(Position(notes_[i].at) + notes_[i].text);
  if (note_count_ > shown) {
    const std::size_t rest = note_count_ - shown;
    lines.push_back("and " + std::to_string(rest) + (rest == 1 ? " more note" : " more notes"));
  }
  for (const DecodeHint hint : hints_) lines.push_back("hint: " + HintText(hint, style));
  return lines;
}

std::string DecodeReport::Summary() const {
  std::string line;
  if (!notes_.empty()) {
    line = Position(notes_.front().at) + notes_.front().text;
    if (note_count_ > 1) line += " (and " + std::to_string(note_count_ - 1) + " more)";
  }
  if (!hints_.empty()) {
    if (!line.empty()) line += "; ";
    line += "hint: " + HintText(hints_.front(), HintStyle::kDialog);
  }
  return line;
}

}  // namespace glyphmill
