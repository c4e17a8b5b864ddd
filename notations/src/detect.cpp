#include "glyphmill/notations/detect.h"

#include <vector>

#include "text_cursor.h"

namespace glyphmill::notations {
namespace {

// Whether a text arriving in pieces is what EncodeText writes: "CHR$(",
// codes 9..255 in decimal joined by ", ", ")", with blanks and line breaks
// around it; or what DecodeCodes reads to the same codes passing over
// nothing: that without its ")" ("CHR$(72, 105"), and the empty text.
class ChrDollarForm {
 public:
  void Feed(std::string_view chunk) {
    fed_ = fed_ || !chunk.empty();
    for (const char c : chunk) {
      if (stage_ == Stage::kWrong) return;
      Step(c);
    }
  }
  // At the input's end.
  bool Holds() const {
    return stage_ == Stage::kAfter || !fed_ ||
           (stage_ == Stage::kCode && digits_ > 0 && value_ >= 9 && value_ <= 255);
  }
  bool MayStillHold() const { return stage_ != Stage::kWrong; }

 private:
  enum class Stage : unsigned char { kBefore, kOpening, kCode, kBlank, kAfter, kWrong };

  void Step(char c) {
    static constexpr std::string_view kOpener = "CHR$(";
    switch (stage_) {
      case Stage::kBefore:
        if (IsSpace(c)) return;
        stage_ = Stage::kOpening;
        [[fallthrough]];
      case Stage::kOpening:
        if (c != kOpener[matched_]) break;
        if (++matched_ == kOpener.size()) Begin();
        return;
      case Stage::kCode:
        if (c >= '0' && c <= '9' && digits_ < 3 && !(digits_ == 1 && value_ == 0)) {
          value_ = value_ * 10 + (c - '0');
          ++digits_;
          return;
        }
        if (digits_ == 0 || value_ < 9 || value_ > 255) break;
        if (c == ',') {
          stage_ = Stage::kBlank;
          return;
        }
        if (c == ')') {
          stage_ = Stage::kAfter;
          return;
        }
        break;
      case Stage::kBlank:
        if (c != ' ') break;
        Begin();
        return;
      case Stage::kAfter:
        if (IsSpace(c)) return;
        break;
      case Stage::kWrong:
        return;
    }
    stage_ = Stage::kWrong;
  }
  void Begin() {
    stage_ = Stage::kCode;
    digits_ = 0;
    value_ = 0;
  }

  Stage stage_ = Stage::kBefore;
  bool fed_ = false;
  std::size_t matched_ = 0;
  int digits_ = 0;
  int value_ = 0;
};

struct Reader {
  NotationId id;
  Decoder decoder;
  std::string out;
  bool refused = false;
};

}  // namespace

struct AutoDecoder::Candidates {
  ChrDollarForm chr_dollar;
  std::string chr_dollar_input;  // DecodeCodes reads it once chosen
  std::vector<Reader> readers;
  // The refusal that came furthest, for the message when none reads the
  // input: the one that took the most input to come, then the latest place.
  std::optional<DecodeError> furthest;
  std::size_t furthest_fed = 0;
  NotationId furthest_id = NotationId::kBasic;

  // The first reader still reading that has read something `count` counts.
  Reader* FirstThatRead(std::size_t (Decoder::*count)() const noexcept) {
    for (Reader& reader : readers) {
      if (!reader.refused && (reader.decoder.*count)() > 0) return &reader;
    }
    return nullptr;
  }

  void Refused(const Reader& reader, const DecodeError& error, std::size_t fed) {
    if (furthest &&
        (fed < furthest_fed || (fed == furthest_fed && error.Offset() <= furthest->Offset()))) {
      return;
    }
    furthest = error;
    furthest_fed = fed;
    furthest_id = reader.id;
  }
};

AutoDecoder::AutoDecoder() : candidates_(std::make_unique<Candidates>()) {
  for (const NotationId id : AllNotations()) {
    if (id != NotationId::kChrDollar) candidates_->readers.push_back({id, Decoder(id), {}});
  }
}

AutoDecoder::~AutoDecoder() = default;
AutoDecoder::AutoDecoder(AutoDecoder&&) noexcept = default;
AutoDecoder& AutoDecoder::operator=(AutoDecoder&&) noexcept = default;

void AutoDecoder::Feed(std::string_view chunk, std::string& out) {
  while (!chosen_ && !chunk.empty()) {
    // Up to the decision, then the rest to the chosen reader: decided only
    // once the input goes on past kDecisionBytes, so that an input of just
    // that size is judged whole; and, while no reader has read a code yet,
    // not before one step more, the longest a first code may take.
    Candidates& c = *candidates_;
    if (fed_ >= kDecisionBytes &&
        (c.FirstThatRead(&Decoder::Codes) != nullptr || fed_ >= kDecisionBytes + kMaxStepBytes)) {
      Decide(false, out);
      break;
    }
    const std::size_t room =
        (fed_ < kDecisionBytes ? kDecisionBytes : kDecisionBytes + kMaxStepBytes) - fed_;
    const std::string_view head = chunk.substr(0, room);
    chunk.remove_prefix(head.size());
    fed_ += head.size();
    c.chr_dollar.Feed(head);
    if (c.chr_dollar.MayStillHold()) c.chr_dollar_input.append(head);
    for (Reader& reader : c.readers) {
      if (reader.refused) continue;
      try {
        reader.decoder.Feed(head, reader.out);
      } catch (const DecodeError& error) {
        reader.refused = true;
        c.Refused(reader, error, fed_);
      }
    }
  }
  if (chosen_ && !chunk.empty()) decoder_->Feed(chunk, out);
}

void AutoDecoder::Finish(std::string& out) {
  if (!chosen_) {
    Candidates& c = *candidates_;
    for (Reader& reader : c.readers) {
      if (reader.refused) continue;
      try {
        reader.decoder.Finish(reader.out);
      } catch (const DecodeError& error) {
        reader.refused = true;
        c.Refused(reader, error, fed_);
      }
    }
    Decide(true, out);
    return;
  }
  decoder_->Finish(out);
}

void AutoDecoder::Decide(bool at_end, std::string& out) {
  Candidates& c = *candidates_;
  if (at_end ? c.chr_dollar.Holds() : c.chr_dollar.MayStillHold()) {
    chosen_ = NotationId::kChrDollar;
    decoder_.emplace(NotationId::kChrDollar);
    decoder_->Feed(c.chr_dollar_input, out);
    if (at_end) decoder_->Finish(out);
    candidates_.reset();
    return;
  }
  // The first that read a code; when none did, the first that read a literal.
  Reader* pick = c.FirstThatRead(&Decoder::Codes);
  if (pick == nullptr) pick = c.FirstThatRead(&Decoder::Literals);
  if (pick == nullptr) {
    if (c.furthest) {
      throw DecodeError(c.furthest->Offset(), c.furthest->Place(),
                        "no notation reads all of this input; read as " +
                            std::string(NotationName(c.furthest_id)) +
                            ", it gets furthest and stops here: " + c.furthest->what());
    }
    throw DecodeError(0, {}, "no notation reads this input: it holds no code");
  }
  chosen_ = pick->id;
  out += pick->out;
  decoder_.emplace(std::move(pick->decoder));
  candidates_.reset();
}

std::optional<NotationId> DetectNotation(std::string_view input) {
  AutoDecoder decoder;
  std::string out;
  try {
    // One byte past the decision decides; the rest need not be read.
    decoder.Feed(input.substr(0, AutoDecoder::kDecisionBytes + AutoDecoder::kMaxStepBytes + 1),
                 out);
    if (!decoder.Notation()) decoder.Finish(out);
  } catch (const DecodeError&) {
    // A decided reader that refuses later still names the notation.
  }
  return decoder.Notation();
}

}  // namespace glyphmill::notations
