/*
 * Plans which path an encode or a decode takes, turns text through a code page, and reads a
 * decode's input in pieces. An encode's plan also settles its TextStream: the direction and
 * whether low bytes are refused. A decode's plan sets up a DecodeReader, whose notation, once
 * known, is what DecodeTextStream needs. Both streaming classes append to the caller's string and
 * carry state between Feeds, so Finish must come last to deliver or refuse what is held back.
 * Plans and TextStream report failure by return value, DecodeReader by exception.
 */
#include "glyphmill/conversion.h"

#include <utility>

namespace glyphmill::conversion {

namespace gn = glyphmill::notations;

std::optional<gn::NotationId> EncodeNotationNamed(std::string_view name, std::string& error) {
  if (const std::optional<gn::NotationId> id = gn::FindNotation(name)) return id;
  error = "unknown notation '" + std::string(name) + "' (" + gn::NotationNameList() + ")";
  return std::nullopt;
}

bool UnitNamed(const std::optional<std::string>& name, std::optional<gn::Unit>& unit,
               std::string& error) {
  // Cleared first, so that a unit left from an earlier call does not pass for a named one.
  unit.reset();
  if (!name) return true;
  unit = gn::FindUnit(*name);
  if (unit) return true;
  error = "unknown unit '" + *name + "' (bytes, utf16 or codepoints)";
  return false;
}

std::optional<EncodePlan> PlanEncode(gn::NotationId id, std::optional<gn::Unit> unit, bool literals,
                                     std::optional<std::size_t> width, std::string& error) {
  EncodePlan plan;
  plan.options.notation = id;
  plan.options.unit = unit;
  plan.options.literals = literals;
  plan.options.width = width.value_or(0);
  if (std::string problem = gn::CheckEncodeOptions(plan.options); !problem.empty()) {
    error = std::move(problem);
    return std::nullopt;
  }
  // Tests whether a width was given, not its number, since the options hold 0 for none.
  plan.core = id == gn::NotationId::kChrDollar && !unit && !literals && !width;
  return plan;
}

std::optional<EncodePlan> PlanEncode(std::string_view notation,
                                     const std::optional<std::string>& unit, bool literals,
                                     std::optional<std::size_t> width, std::string& error) {
  // The first step that fails gives the error: "cobol" with unit "words" is refused for its
  // notation.
  const std::optional<gn::NotationId> id = EncodeNotationNamed(notation, error);
  if (!id) return std::nullopt;
  std::optional<gn::Unit> unit_id;
  if (!UnitNamed(unit, unit_id, error)) return std::nullopt;
  return PlanEncode(*id, unit_id, literals, width, error);
}

std::optional<DecodePlan> PlanDecode(std::string_view name, std::string& error) {
  if (name == "auto") return DecodePlan{std::nullopt, false};
  const std::optional<gn::NotationId> id = gn::FindNotation(name);
  if (!id) {
    error =
        "unknown notation '" + std::string(name) + "' (" + gn::NotationNameList() + ", or auto)";
    return std::nullopt;
  }
  return DecodePlan{id, id == gn::NotationId::kChrDollar};
}

bool CountsBytes(gn::NotationId id, std::optional<gn::Unit> unit) {
  // front() is evaluated even when a unit is given, so each notation must list at least one.
  return unit.value_or(gn::NotationUnits(id).front()) == gn::Unit::kBytes;
}

TextStream::TextStream(const CodePage& page, CodePageDirection direction, bool refuses_below_nine)
    : name_(page.Name()),
      stream_(page.Stream(direction)),
      direction_(direction),
      refuses_below_nine_(refuses_below_nine && direction == CodePageDirection::kToCodePage) {}

bool TextStream::Feed(std::string_view in, std::string& out, TextFailure& failure) {
  // A UTF-8 byte below 0x80 is a whole character; one below 9 is U+0000 to
  // U+0008, which every code page that keeps ASCII writes as that byte.
  if (refuses_below_nine_) {
    // Looked for before anything is converted, so a refused chunk adds nothing to `out`: after
    // "ab", the chunk "c\x02" fails at 2 + 1 = 3 and its "c" is not written.
    if (const std::size_t at = FindByteBelowNine(in); at != std::string_view::npos) {
      failure = {fed_ + at, DescribeCharacterBelowNine(in[at]), false};
      return false;
    }
  }
  const std::size_t start = out.size();
  CodePageFailure refused;
  if (!stream_.Feed(in, out, refused)) {
    failure = {refused.offset, std::move(refused.message), false};
    return false;
  }
  // Counted before the check, so a failure there carries the offset just past this chunk.
  fed_ += in.size();
  return CheckWritten(out, start, failure);
}

bool TextStream::Finish(std::string& out, TextFailure& failure) {
  const std::size_t start = out.size();
  CodePageFailure refused;
  if (!stream_.Finish(out, refused)) {
    failure = {refused.offset, std::move(refused.message), false};
    return false;
  }
  return CheckWritten(out, start, failure);
}

// Looks only at what this call appended, as `out` may hold earlier text. For UTF-16LE, a euro sign
// leaves written_ at 2; if the next gain is AC 20 61 00, the 0 stands at 3 and is reported at 2 +
// 3 = 5. The refused bytes stay in `out`.
bool TextStream::CheckWritten(const std::string& out, std::size_t start, TextFailure& failure) {
  if (!refuses_below_nine_) return true;
  const std::string_view gained = std::string_view(out).substr(start);
  const std::size_t low = FindByteBelowNine(gained);
  if (low == std::string_view::npos) {
    written_ += gained.size();
    return true;
  }
  failure = {fed_, DescribeByteBelowNine(name_, gained[low], written_ + low), true};
  return false;
}

TextStream EncodeTextStream(const CodePage& page, const EncodePlan& plan) {
  return CountsBytes(plan.options.notation, plan.options.unit)
             ? TextStream(page, CodePageDirection::kToCodePage, plan.core)
             : TextStream(page, CodePageDirection::kFromCodePage, false);
}

TextStream DecodeTextStream(const CodePage& page, gn::NotationId id) {
  // A decode names no unit, so the notation's first one decides.
  return TextStream(page,
                    CountsBytes(id, std::nullopt) ? CodePageDirection::kFromCodePage
                                                  : CodePageDirection::kToCodePage,
                    false);
}

std::string EncodeRefusalReason(const gn::EncodeError& error, gn::NotationId id,
                                bool through_code_page, std::string_view code_page_option) {
  std::string reason =
      std::string(gn::NotationName(id)) + " counts characters and the text is " + error.what();
  if (!through_code_page) {
    reason += " (name its encoding with " + std::string(code_page_option) + ")";
  }
  return reason;
}

std::string DecodeRefusalReason(const gn::DecodeError& error, std::optional<gn::NotationId> read_as,
                                std::string_view notation_option) {
  std::string reason = gn::RefusalReason(error, read_as);
  if (!read_as) {
    reason +=
        "; name one with " + std::string(notation_option) + " (" + gn::NotationNameList() + ")";
  }
  return reason;
}

DecodeReader::DecodeReader(const DecodePlan& plan, bool count_text)
    : named_id_(plan.notation), core_(plan.core), count_text_(count_text) {
  // Just one of the three readers is made, and Read and Finish pick by which one is there.
  if (core_) {
    core_decoder_.emplace();
  } else if (named_id_) {
    named_.emplace(*named_id_);
  } else {
    automatic_.emplace();
  }
}

std::optional<gn::NotationId> DecodeReader::Notation() const {
  // Without a name this needs the auto reader, so a core plan must always name its notation.
  return named_id_ ? named_id_ : automatic_->Notation();
}

void DecodeReader::StartInput(std::string& out) {
  // The old source must be finished before it is replaced, unless EndInput did so already. The
  // reader itself stays, so its state runs on across inputs.
  if (!core_ && started_ && !text_ended_) EndSource(out, false);
  source_ = gn::SourceText();
  started_ = true;
  text_ended_ = false;
}

void DecodeReader::Feed(std::string_view chunk, std::string& out) {
  started_ = true;
  if (core_) {
    core_decoder_->Feed(chunk, out);
    return;
  }
  // A chunk of 2.5 MiB is read as 1, 1 and 0.5 MiB; an empty one reads nothing.
  for (std::size_t at = 0; at < chunk.size(); at += kPieceBytes) {
    std::string_view text;
    try {
      // The piece itself once the first bytes said the bytes are the text.
      text = source_.Text(chunk.substr(at, kPieceBytes), text_);
    } catch (const gn::NotationError& e) {
      throw SourceError(e.Offset(), e.Place(), e.what());
    }
    // Outside the try, so that the reader's own refusal is not turned into a SourceError. `text`
    // may point into text_, so it is read before the next piece overwrites it.
    Read(text, out);
  }
}

void DecodeReader::EndInput(std::string& out) {
  if (core_ || text_ended_) return;
  // Set before the call, so that a source that throws is not finished a second time.
  text_ended_ = true;
  EndSource(out, true);
}

void DecodeReader::Finish(std::string& out) {
  if (core_) {
    core_decoder_->Finish(out);
    return;
  }
  EndInput(out);
  if (named_) {
    named_->Finish(out);
  } else {
    automatic_->Finish(out);
  }
}

void DecodeReader::EndSource(std::string& out, bool read_empty) {
  // Still holds the last converted piece, which must not be read again.
  text_.clear();
  try {
    source_.Finish(text_);
  } catch (const gn::NotationError& e) {
    throw SourceError(e.Offset(), e.Place(), e.what());
  }
  if (read_empty || !text_.empty()) Read(text_, out);
}

void DecodeReader::Read(std::string_view text, std::string& out) {
  // Counted before the reader sees it, so after a refusal the count includes the refused piece.
  if (count_text_) counted_.Advance(text);
  if (named_) {
    named_->Feed(text, out);
  } else {
    automatic_->Feed(text, out);
  }
}

}  // namespace glyphmill::conversion
