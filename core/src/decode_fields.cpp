#include "glyphmill/decode_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "code_range.h"
#include "kernels.h"
#include "removed_bytes.h"
#include "scoped_fpu_mode.h"
#include "short_field_run.h"

namespace glyphmill {
namespace {

using detail::kRemoved;

// Bytes that the user does not see as text left over after a number.
bool IsSpaceOrBreak(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// True for a value that rounds, half to even, to below 9 or above 255:
// 8.5 goes to 8 and 255.5 to 256.
bool RoundsOutsideCodes(Real value) {
  static constexpr Real kLowestInside = Real(8.5);
  static constexpr Real kHighestInside = Real(255.5);
  return !(value > kLowestInside) || value >= kHighestInside;
}

}  // namespace

TextPosition FieldWalker::PositionOf(std::size_t offset) const {
  return {offset, line_, offset - line_start_ + 1};
}

void FieldWalker::Feed(std::string_view chunk) {
  const ScopedConversionFpuMode conversion_mode;
  const auto* const first = reinterpret_cast<const unsigned char*>(chunk.data());
  const auto* const end = first + chunk.size();
  const std::size_t first_offset = offset_;
  const auto offset_of = [&](const unsigned char* at) {
    return first_offset + static_cast<std::size_t>(at - first);
  };
  const auto pass_lines = [&](const unsigned char* from, const unsigned char* to) {
    while (const void* found = std::memchr(from, '\n', static_cast<std::size_t>(to - from))) {
      from = static_cast<const unsigned char*>(found) + 1;
      ++line_;
      line_start_ = offset_of(from);
    }
  };

  const auto span = [](const unsigned char* from, const unsigned char* to) {
    return std::string_view(reinterpret_cast<const char*>(from),
                            static_cast<std::size_t>(to - from));
  };
  const unsigned char* p = first;
  const unsigned char* other_bytes = first;  // the start of those not yet given to OnInput
  while (p < end) {
    if (!comma_pending_ && reader_.Done() && field_.has_ignored &&
        text_.size() >= FieldReading::kFieldTextLimit) {
      // Nothing before the next comma can change this field's reading.
      const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
      const unsigned char* stop = comma == nullptr ? end : static_cast<const unsigned char*>(comma);
      pass_lines(p, stop);
      p = stop;
      if (p == end) break;
    }
    if (!comma_pending_ && !in_text_) {
      if (const detail::ShortField field = detail::ReadShortField(p, end); field.digits != 0) {
        if (p != other_bytes) sink_.OnInput(span(other_bytes, p), false);
        const unsigned char* const run = p;
        EndShortField(field.digits, field.value, p, offset_of(p));
        any_cleaned_ = true;
        p += field.digits + 2;
        // Short fields come in runs: the decoder's own block reader takes the
        // rest of the run (the field just read puts three bytes before it).
        p = PassPlainRun(p, end);
        sink_.OnInput(span(run, p), true);
        other_bytes = p;
        field_.begin = PositionOf(offset_of(p));
        continue;
      }
    }
    const std::size_t offset = offset_of(p);
    const unsigned char byte = *p++;
    const TextPosition at = PositionOf(offset);
    if (byte == '\n') {
      ++line_;
      line_start_ = offset + 1;
    }
    if (kRemoved[byte]) continue;
    any_cleaned_ = true;
    if (comma_pending_) {
      comma_pending_ = false;
      if (byte == ' ') {
        EndField();
        StartField(PositionOf(offset + 1));
        continue;
      }
      FeedCleaned(',', comma_);
    }
    if (byte == ',') {
      comma_pending_ = true;
      comma_ = at;
    } else {
      FeedCleaned(byte, at);
    }
  }
  if (end != other_bytes) sink_.OnInput(span(other_bytes, end), false);
  offset_ = first_offset + chunk.size();
}

void FieldWalker::Finish() {
  const ScopedConversionFpuMode conversion_mode;
  if (comma_pending_) FeedCleaned(',', comma_);
  if (any_cleaned_) EndField();
  offset_ = 0;
  line_ = 1;
  line_start_ = 0;
  comma_pending_ = false;
  any_cleaned_ = false;
  StartField(TextPosition{});
}

void FieldWalker::FeedCleaned(unsigned char byte, const TextPosition& at) {
  const bool was_done = reader_.Done();
  if (!was_done) reader_.Feed(byte);
  if (!in_text_) {
    if (reader_.AtStart()) return;
    in_text_ = true;
    field_.text_begin = at;
  }
  const bool kept = text_.size() < FieldReading::kFieldTextLimit;
  if (kept) text_.push_back(static_cast<char>(byte));
  if (!was_done && (!reader_.Done() || reader_.TookEndingByte())) {
    ++field_.number_size;
    return;
  }
  if (!field_.has_ignored && !IsSpaceOrBreak(byte)) {
    field_.has_ignored = true;
    field_.ignored = at;
    field_.ignored_index = kept ? text_.size() - 1 : text_.size();
  }
}

void FieldWalker::EndField() {
  const Real value = reader_.Value();
  field_.text = text_;
  field_.has_number = reader_.HasNumber();
  field_.limited = field_.has_number && RoundsOutsideCodes(value);
  field_.code = CodeOfValue(value);
  if (!in_text_) field_.text_begin = field_.begin;
  sink_.OnField(field_);
}

const unsigned char* FieldWalker::PassPlainRun(const unsigned char* p, const unsigned char* end) {
  if (sink_.TakesLimitedInBulk()) return PassWholeRun(p, end);
  const detail::ShortFieldKernel kernel = detail::ActiveKernels().read_short_field_run;
  // The kernel reads as many blocks a call as their codes have room, at most
  // half a block's each after the first. It is given room for one block,
  // then for twice as many after each call without an odd field, so that a
  // run in clean notation is read in long calls, and one with odd fields
  // close together is not read far past each.
  constexpr std::size_t kMostBlocks = 128;
  std::array<char, (kMostBlocks + 1) * detail::kBlockSize / 2> codes;
  std::size_t blocks = 1;
  detail::RunState state;
  state.next = p;
  state.run_end = p;
  std::size_t plain = 0;
  while (!state.stopped && end - state.next > static_cast<std::ptrdiff_t>(detail::kBlockSize)) {
    const char* const written =
        kernel(state, end, codes.data(), codes.data() + (blocks + 1) * detail::kBlockSize / 2);
    const auto count = static_cast<std::size_t>(written - codes.data());
    // Codes 9 and 255 may stand for a limited field (below 9 or above 255),
    // which has something to say: the general path reads it and what follows.
    const std::string_view run(codes.data(), count);
    const std::size_t odd = std::min(run.find('\x09'), run.find('\xFF'));
    sink_.OnPlainFields(run.substr(0, odd));
    if (odd == std::string_view::npos) {
      plain += count;
      blocks = std::min(2 * blocks, kMostBlocks);
      continue;
    }
    plain += odd;
    // Every field of the run is its digits and ", ".
    for (; plain != 0; --plain) {
      p = static_cast<const unsigned char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
      p += 2;
    }
    return p;
  }
  return state.run_end;
}

const unsigned char* FieldWalker::PassWholeRun(const unsigned char* p, const unsigned char* end) {
  const detail::ShortFieldKernel kernel = detail::ActiveKernels().count_short_field_run;
  // No field stops the run here, so every call reads as many blocks as
  // there is room for.
  constexpr std::size_t kBlocks = 128;
  std::array<char, (kBlocks + 1) * detail::kBlockSize / 2> codes;
  detail::RunState state;
  state.next = p;
  state.run_end = p;
  while (!state.stopped && end - state.next > static_cast<std::ptrdiff_t>(detail::kBlockSize)) {
    state.limited = 0;
    const char* const written = kernel(state, end, codes.data(), codes.data() + codes.size());
    sink_.OnPlainFields(
        std::string_view(codes.data(), static_cast<std::size_t>(written - codes.data())));
    if (state.limited != 0) sink_.OnLimitedPlainFields(state.limited);
  }
  return state.run_end;
}

void FieldWalker::EndShortField(std::size_t count, unsigned value, const unsigned char* digits,
                                std::size_t offset) {
  field_.text_begin = PositionOf(offset);
  field_.text = std::string_view(reinterpret_cast<const char*>(digits), count);
  field_.number_size = count;
  field_.has_number = true;
  field_.limited = value < kLowestCode || value > kHighestCode;
  field_.code = CodeOfSmallInteger(value);
  sink_.OnField(field_);
  // The reader saw nothing but blanks, if anything: it needs no reset, and
  // the general path sets every member left over here before it is used.
  field_.number_size = 0;
  field_.begin = PositionOf(offset + count + 2);
}

void FieldWalker::StartField(const TextPosition& at) {
  reader_.Reset();
  text_.clear();
  in_text_ = false;
  field_ = FieldReading{};
  field_.begin = at;
}

}  // namespace glyphmill
