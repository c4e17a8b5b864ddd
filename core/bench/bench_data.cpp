/*
 * Builds the benchmark texts from pseudo-random draws. Each generator seeds its own engine with a
 * constant, so calls share no state and can come in any order. The byte and prose generators also
 * feed EncodeText, which turns their output into notation, while the hostile notation is put
 * together directly from fragments. For the encoded variants, size counts the bytes before
 * encoding, not those of the notation returned.
 */
#include "bench_data.h"

#include <array>
#include <random>
#include <string_view>

#include "glyphmill/encode_text.h"

namespace glyphmill::bench {

std::string RandomBytes(std::size_t size) {
  std::mt19937_64 rng(20260101);
  std::string bytes(size, '\0');
  std::size_t i = 0;
  // One draw fills eight bytes, lowest first by shifting, so the result does not depend on the
  // host's byte order. The test avoids size - 8, which would wrap for sizes below 8.
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = rng();
    for (std::size_t b = 0; b < 8; ++b, word >>= 8) bytes[i + b] = static_cast<char>(word & 0xFF);
  }
  // Takes one draw per leftover byte: size 11 uses one draw for bytes 0 to 7 and three more for
  // the rest.
  for (; i < size; ++i) bytes[i] = static_cast<char>(rng() & 0xFF);
  return bytes;
}

std::string NotationOfRandomBytes(std::size_t size) { return EncodeText(RandomBytes(size)); }

std::string ProseText(std::size_t size) {
  static constexpr std::array<std::string_view, 12> kWords = {
      "the", "notation", "of", "a", "text", "is", "read", "back,", "byte", "for", "it.", "Codes"};
  std::mt19937_64 rng(20260103);
  std::string text;
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string_view word = kWords[rng() % kWords.size()];
    text += word;
    // Counts the separator too. A line ends once the count passes 72, so a full line has 73 to 81
    // bytes with its newline: at most 72 before the longest word, then 8 + 1.
    line += word.size() + 1;
    text += line > 72 ? '\n' : ' ';
    if (line > 72) line = 0;
  }
  text.resize(size);
  return text;
}

std::string NotationOfProse(std::size_t size) { return EncodeText(ProseText(size)); }

std::string HostileNotation(std::size_t size) {
  static constexpr std::array<std::string_view, 24> kFields = {"-7.5e1",
                                                               "+.5",
                                                               "97.5",
                                                               "&h41",
                                                               "&HFFFF&",
                                                               "&o17",
                                                               "&B101",
                                                               "1E4932",
                                                               "  65",
                                                               "\t66",
                                                               "0.001",
                                                               "abc",
                                                               "",
                                                               "1d2",
                                                               "9C7",
                                                               "&h7FFF?",
                                                               "&1234567",
                                                               "-0",
                                                               "12345678901234567890",
                                                               "6.5E1",
                                                               "650E-1",
                                                               "\r\n99",
                                                               "x",
                                                               "255.5"};
  // Listing ", " three times gives it half the draws. ",C " becomes the same delimiter once the C
  // is dropped, while a comma without a blank after it splits nothing.
  static constexpr std::array<std::string_view, 6> kDelimiters = {", ", ", ",    ", ",
                                                                  ",",  ",\r\n", ",C "};
  static constexpr std::string_view kRemoved = "CHR$()";
  std::mt19937_64 rng(20260102);
  std::string out = "CHR$(";
  while (out.size() < size) {
    std::string_view field = kFields[rng() % kFields.size()];
    for (const char c : field) {
      if (rng() % 8 == 0) out += kRemoved[rng() % kRemoved.size()];
      out += c;
    }
    out += kDelimiters[rng() % kDelimiters.size()];
  }
  // Cuts the overshoot, possibly inside a field; size 3 leaves just "CHR".
  out.resize(size);
  return out;
}

}  // namespace glyphmill::bench
