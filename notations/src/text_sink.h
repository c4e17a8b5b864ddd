#pragma once
// Where a reader puts what it decodes: bytes as they are, UTF-16 units and
// code points as UTF-8, a surrogate pair joined into one character.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyphmill/notations/notation.h"

namespace glyphmill::notations {

// A refusal at an offset of the whole input.
struct InputFailure {
  std::size_t offset;
  std::string message;
};

class TextSink {
 public:
  void SetOutput(std::string* out) { out_ = out; }
  void Byte(unsigned char byte) {
    Settle();
    *out_ += static_cast<char>(byte);
  }
  void Bytes(std::string_view bytes) {
    if (bytes.empty()) return;
    Settle();
    out_->append(bytes);
  }
  // `offset` is where the code stands in the input, for the message.
  void Utf16(std::uint32_t unit, std::size_t offset);
  void CodePoint(std::uint32_t code_point, std::size_t offset);
  // One code in `unit` (a byte's value is at most 255).
  void Code(Unit unit, std::uint32_t value, std::size_t offset) {
    switch (unit) {
      case Unit::kBytes:
        Byte(static_cast<unsigned char>(value));
        return;
      case Unit::kUtf16:
        Utf16(value, offset);
        return;
      case Unit::kCodePoints:
        CodePoint(value, offset);
        return;
    }
  }
  // Throws InputFailure when a high surrogate is still waiting.
  void Finish() { Settle(); }
  // The offset of a high surrogate that waits for its pair.
  std::optional<std::size_t> WaitingHigh() const {
    return high_ != 0 ? std::optional<std::size_t>(high_offset_) : std::nullopt;
  }

  // What the sink has given so far, so that a step that pauses can take back
  // what it gave and give it again when it is read once more.
  struct Mark {
    std::size_t size;
    std::uint32_t high;
    std::size_t high_offset;
  };
  Mark Save() const { return {out_->size(), high_, high_offset_}; }
  void Restore(const Mark& mark) {
    out_->resize(mark.size);
    high_ = mark.high;
    high_offset_ = mark.high_offset;
  }

 private:
  void Settle() {
    if (high_ != 0) Lone(high_offset_);
  }
  [[noreturn]] static void Lone(std::size_t offset);

  std::string* out_ = nullptr;
  std::uint32_t high_ = 0;
  std::size_t high_offset_ = 0;
};

}  // namespace glyphmill::notations
