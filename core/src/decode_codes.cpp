#include "glyphmill/decode_codes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "block_masks.h"
#include "code_range.h"
#include "kernels.h"
#include "removed_bytes.h"
#include "scoped_fpu_mode.h"
#include "short_field_run.h"

namespace glyphmill {
namespace {

using detail::kBlockSize;
using detail::kRemoved;

// Collects decoded bytes in a small buffer and appends them to the result in
// batches, so that each byte costs one store instead of a push_back.
class StagedOutput {
 public:
  explicit StagedOutput(std::string& out) : out_(out) {}
  ~StagedOutput() { Flush(); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // A write position with room for at least kBlockSize bytes.
  char*& Room() {
    if (buffer_.data() + buffer_.size() - next_ < static_cast<std::ptrdiff_t>(kBlockSize)) Flush();
    return next_;
  }
  // The end of the room that Room() gives.
  const char* RoomEnd() const { return buffer_.data() + buffer_.size(); }
  void Flush() {
    out_.append(buffer_.data(), static_cast<std::size_t>(next_ - buffer_.data()));
    next_ = buffer_.data();
  }

 private:
  std::string& out_;
  std::array<char, 4096> buffer_;
  char* next_ = buffer_.data();
};

// Reads the run of short fields that starts at the field at `p` (with three
// bytes before it that end a field and its ", ") a block at a time, while
// more than a block is left, writing one code per field; returns the start
// of the field where the run stops, or where the blocks stopped. The blocks
// keep a fixed stride, so that one block's work does not wait for the last.
const unsigned char* ReadShortFieldRun(const unsigned char* p, const unsigned char* end,
                                       detail::ShortFieldKernel kernel, StagedOutput& out) {
  detail::RunState state;
  state.next = p;
  state.run_end = p;
  while (!state.stopped && end - state.next > static_cast<std::ptrdiff_t>(kBlockSize)) {
    char*& w = out.Room();
    w = kernel(state, end, w, out.RoomEnd());
  }
  return state.run_end;
}

}  // namespace

unsigned char CodeDecoder::TakeField() {
  const unsigned char code = CodeOfValue(field_.Value());
  field_.Reset();
  return code;
}

void CodeDecoder::Feed(std::string_view chunk, std::string& out) {
  const ScopedConversionFpuMode conversion_mode;
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const auto* const end = p + chunk.size();
  StagedOutput staged(out);
  const detail::ShortFieldKernel kernel = detail::ActiveKernels().read_short_field_run;
  while (p < end) {
    if (!comma_pending_ && field_.AtStart()) {
      if (const detail::ShortField field = detail::ReadShortField(p, end); field.digits != 0) {
        *staged.Room()++ = static_cast<char>(detail::kShortFieldCodes[field.value]);
        any_cleaned_ = true;
        p += field.digits + 2;
        // Short fields come in runs: take the rest of the run a block at a
        // time (the field just read puts three bytes before the first).
        p = ReadShortFieldRun(p, end, kernel, staged);
        continue;
      }
    }
    if (!comma_pending_ && field_.Done()) {
      // Only a delimiter can matter before the next comma: everything else
      // is either removed or ignored by the finished reader.
      const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
      if (comma == nullptr) break;
      p = static_cast<const unsigned char*>(comma);
    }
    const unsigned char byte = *p++;
    if (kRemoved[byte]) continue;
    any_cleaned_ = true;
    if (comma_pending_) {
      comma_pending_ = false;
      if (byte == ' ') {
        *staged.Room()++ = static_cast<char>(TakeField());
        continue;
      }
      field_.Feed(',');
    }
    if (byte == ',') {
      comma_pending_ = true;
    } else {
      field_.Feed(byte);
    }
  }
}

void CodeDecoder::Finish(std::string& out) {
  const ScopedConversionFpuMode conversion_mode;
  if (comma_pending_) field_.Feed(',');
  if (any_cleaned_) out.push_back(static_cast<char>(TakeField()));
  *this = CodeDecoder{};
}

std::string DecodeCodes(std::string_view notation) {
  const ScopedConversionFpuMode conversion_mode;  // Feed and Finish find it loaded
  std::string out;
  out.reserve(CodeDecoder::MaxOutput(notation.size()));
  CodeDecoder decoder;
  decoder.Feed(notation, out);
  decoder.Finish(out);
  return out;
}

}  // namespace glyphmill
