#include "glyphmill/notations/decode.h"

#include "expression_reader.h"
#include "text_sink.h"

namespace glyphmill::notations {
Decoder::Decoder(NotationId id) : id_(id) {
  if (id != NotationId::kChrDollar) {
    reader_ = std::make_unique<ExpressionReader>(id, ReadMode::kWhole);
    sink_ = std::make_unique<TextSink>();
  }
}

Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

void Decoder::Run(bool final, std::string& out) {
  sink_->SetOutput(&out);
  try {
    const ReadResult result = reader_->Read(pending_, 0, final, consumed_, *sink_);
    if (final) {
      sink_->Finish();
      return;
    }
    // A high surrogate whose bytes are about to go keeps its place.
    if (const std::optional<std::size_t> high = sink_->WaitingHigh();
        high && *high >= consumed_ && *high < consumed_ + result.position) {
      high_place_ = counted_.PlaceIn(pending_, *high - consumed_);
    }
    // The reader refuses a step longer than 1 MiB, so what it keeps is less.
    counted_.Advance(std::string_view(pending_).substr(0, result.position));
    pending_.erase(0, result.position);
    consumed_ += result.position;
  } catch (const InputFailure& failure) {
    const TextPlace place = failure.offset >= consumed_
                                ? counted_.PlaceIn(pending_, failure.offset - consumed_)
                                : high_place_;
    throw DecodeError(failure.offset, place, failure.message);
  }
}

void Decoder::Feed(std::string_view chunk, std::string& out) {
  if (id_ == NotationId::kChrDollar) {
    chr_dollar_.Feed(chunk, out);
    return;
  }
  pending_.append(chunk);
  Run(false, out);
}

void Decoder::Finish(std::string& out) {
  if (id_ == NotationId::kChrDollar) {
    chr_dollar_.Finish(out);
    return;
  }
  Run(true, out);
}

std::size_t Decoder::Codes() const noexcept { return reader_ ? reader_->Codes() : 0; }
std::size_t Decoder::Literals() const noexcept { return reader_ ? reader_->Literals() : 0; }

std::string Decode(std::string_view notation, NotationId id) {
  if (id == NotationId::kChrDollar) return DecodeCodes(notation);
  std::string out;
  try {
    ReadWhole(id, notation, out);
  } catch (const InputFailure& failure) {
    throw DecodeError(failure.offset, PlaceOf(notation, failure.offset), failure.message);
  }
  return out;
}

std::string RefusalReason(const NotationError& error, std::optional<NotationId> read_as) {
  if (!read_as) return error.what();
  return "read as " + std::string(NotationName(*read_as)) + ": " + error.what();
}

}  // namespace glyphmill::notations
