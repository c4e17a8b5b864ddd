// Writer then reader gives the text back, for every notation, unit and form,
// whole and in pieces split anywhere.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"
#include "random_text.h"

namespace glyphmill::notations {
namespace {

std::vector<EncodeOptions> EveryForm() {
  std::vector<EncodeOptions> forms;
  for (const NotationId id : AllNotations()) {
    for (const Unit unit : NotationUnits(id)) {
      for (const bool literals : {false, true}) {
        for (const std::size_t width :
             {std::size_t{0}, std::size_t{1}, std::size_t{23}, std::size_t{80}}) {
          EncodeOptions options;
          options.notation = id;
          options.unit = unit;
          options.literals = literals;
          options.width = width;
          if (CheckEncodeOptions(options).empty()) forms.push_back(options);
        }
      }
    }
  }
  return forms;
}

std::string Name(const EncodeOptions& o) {
  return std::string(NotationName(o.notation)) + " " + std::string(UnitName(*o.unit)) +
         (o.literals ? " --literals" : "") + " --width " + std::to_string(o.width);
}

// chr$ maps every code below 9 to TAB, so its texts start at byte 9.
unsigned MinByte(NotationId id) { return id == NotationId::kChrDollar ? 9 : 0; }

TEST(RoundTrip, EveryFormGivesTheTextBack) {
  std::mt19937 random(20261222);
  const std::vector<EncodeOptions> forms = EveryForm();
  ASSERT_GT(forms.size(), 40u);
  for (const EncodeOptions& options : forms) {
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 150; ++i) {
      const std::string text =
          testing::RandomText(random, *options.unit, 60, MinByte(options.notation));
      const std::string written = Encode(text, options);
      std::string read;
      ASSERT_NO_THROW(read = Decode(written, options.notation)) << written;
      ASSERT_EQ(read, text) << written;
    }
  }
}

// Pieces split at random places, down to single bytes, give what the whole does.
TEST(RoundTrip, PiecesGiveWhatTheWholeGives) {
  std::mt19937 random(7);
  for (const EncodeOptions& options : EveryForm()) {
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 20; ++i) {
      const std::string text =
          testing::RandomText(random, *options.unit, 200, MinByte(options.notation));
      const std::string whole = Encode(text, options);
      std::uniform_int_distribution<std::size_t> cut(0, 7);

      Encoder encoder(options);
      std::string written;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min(cut(random), text.size() - at);
        encoder.Feed(std::string_view(text).substr(at, n), written);
        at += n;
      }
      encoder.Finish(written);
      ASSERT_EQ(written, whole);

      Decoder decoder(options.notation);
      std::string read;
      for (std::size_t at = 0; at < whole.size();) {
        const std::size_t n = std::min(cut(random), whole.size() - at);
        decoder.Feed(std::string_view(whole).substr(at, n), read);
        at += n;
      }
      decoder.Finish(read);
      ASSERT_EQ(read, Decode(whole, options.notation)) << whole;
    }
  }
}

// Every line of a broken form stays within the width, but where one code or
// escape alone is wider.
TEST(RoundTrip, LinesKeepTheWidth) {
  std::mt19937 random(11);
  for (const EncodeOptions& options : EveryForm()) {
    if (options.width != 80) continue;
    SCOPED_TRACE(Name(options));
    const std::string written = Encode(
        testing::RandomText(random, *options.unit, 2000, MinByte(options.notation)), options);
    std::size_t start = 0;
    while (start < written.size()) {
      std::size_t end = written.find('\n', start);
      if (end == std::string::npos) end = written.size();
      EXPECT_LE(end - start, 80u) << written.substr(start, end - start);
      start = end + 1;
    }
  }
}

// Texts whose codes are all bytes in a character unit too: ASCII.
std::string AsciiText(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> ascii(0, 0x7F);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(ascii(random));
  return text;
}

// The whole text written at once (Encode's table of pieces) is what the
// Encoder writes code by code, fed one byte at a time, at every length
// around the last pieces it copies exactly.
TEST(RoundTrip, WholeWritingIsWhatFeedingWrites) {
  std::mt19937 random(20270101);
  for (const EncodeOptions& options : EveryForm()) {
    SCOPED_TRACE(Name(options));
    // 4096 and more: a second js call.
    for (const std::size_t length : std::initializer_list<std::size_t>{
             0, 1, 2, 14, 15, 16, 17, 31, 300, 4096, 4097, 4111, 9000}) {
      for (const bool ascii : {false, true}) {
        const std::string text =
            ascii ? AsciiText(random, length)
                  : testing::RandomText(random, *options.unit, length, MinByte(options.notation));
        Encoder encoder(options);
        std::string fed;
        for (const char c : text) encoder.Feed(std::string_view(&c, 1), fed);
        encoder.Finish(fed);
        ASSERT_EQ(Encode(text, options), fed);
        Encoder whole(options);
        if (const std::optional<std::size_t> length_said = whole.WholeLength(text)) {
          ASSERT_EQ(*length_said, fed.size());
          // Written at its exact length: nothing past it changes.
          std::vector<char> memory(*length_said + 32, '#');
          const char* const end = whole.WriteWhole(text, memory.data());
          ASSERT_EQ(end, memory.data() + *length_said);
          ASSERT_EQ(std::string(memory.data(), *length_said), fed);
          ASSERT_EQ(std::string(end, 32), std::string(32, '#'));
        }
      }
    }
  }
}

bool IsDigitAt(const std::string& text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The canonical text of `text` cut, changed by a byte or given one more
// somewhere (`how` picks which), or as it is.
std::string Edited(std::mt19937& random, const EncodeOptions& options, const std::string& text,
                   int how) {
  static constexpr std::string_view kEdits = "0123456789 ,()&+_-xX;\"'\n";
  std::string written = Encode(text, options);
  if (written.empty()) return written;  // decimal and hex of nothing
  std::uniform_int_distribution<std::size_t> at(0, written.size() - 1);
  std::uniform_int_distribution<std::size_t> edit(0, kEdits.size() - 1);
  switch (how % 5) {
    case 0:
      written[at(random)] = kEdits[edit(random)];
      break;
    case 1:
      written.insert(at(random), 1, kEdits[edit(random)]);
      break;
    case 2:
      written.erase(at(random));
      break;
    case 3: {
      // A 0 before a code's first digit: "Chr(07)", ", 0255".
      std::size_t p = at(random);
      while (p < written.size() && (IsDigitAt(written, p - 1) || !IsDigitAt(written, p))) ++p;
      written.insert(std::min(p, written.size()), 1, '0');
      break;
    }
    default:
      break;
  }
  return written;
}

// What a read gave: the bytes, or the refusal and its offset.
struct Read {
  std::string bytes;
  std::string error;
  std::size_t offset = 0;
};

template <typename Decode>
Read ReadWith(Decode decode) {
  Read read;
  try {
    decode(read.bytes);
  } catch (const DecodeError& e) {
    read.bytes.clear();
    read.error = e.what();
    read.offset = e.Offset();
  }
  return read;
}

void ExpectSameRead(const Read& got, const Read& want, const std::string& written) {
  ASSERT_EQ(got.error, want.error) << written.substr(0, 2000);
  ASSERT_EQ(got.offset, want.offset) << written.substr(0, 2000);
  ASSERT_TRUE(got.bytes == want.bytes) << got.bytes.size() << " bytes, not " << want.bytes.size()
                                       << ", from " << written.substr(0, 2000);
}

// What ends the readers' runs of terms as written: edited canonical texts
// read whole (the runs) and fed a byte at a time, which leaves too little
// ahead for a run (the general steps) give the same bytes, or the same
// refusal at the same offset.
TEST(RoundTrip, RunsReadWhatTheGeneralStepsRead) {
  std::mt19937 random(99);
  for (const EncodeOptions& options : EveryForm()) {
    if (options.literals || options.width != 0) continue;
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 100; ++i) {
      const std::string text =
          i % 2 == 0 ? AsciiText(random, 100)
                     : testing::RandomText(random, *options.unit, 100, MinByte(options.notation));
      const std::string written = Edited(random, options, text, i);
      const Read whole =
          ReadWith([&](std::string& out) { out = Decode(written, options.notation); });
      const Read fed = ReadWith([&](std::string& out) {
        Decoder decoder(options.notation);
        for (const char c : written) decoder.Feed(std::string_view(&c, 1), out);
        decoder.Finish(out);
      });
      ExpectSameRead(whole, fed, written);
    }
  }
}

// Runs long enough to be read by several cursors at once (tens of KB) give
// what pieces of at most 100 bytes, whose runs are short, give.
TEST(RoundTrip, LongRunsReadWhatShortRunsRead) {
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> piece(1, 100);
  for (const EncodeOptions& options : EveryForm()) {
    if (options.literals || options.width != 0) continue;
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 10; ++i) {
      const std::string text =
          i % 2 == 0 ? AsciiText(random, 8000)
                     : testing::RandomText(random, *options.unit, 8000, MinByte(options.notation));
      const std::string written = Edited(random, options, text, i);
      const Read whole =
          ReadWith([&](std::string& out) { out = Decode(written, options.notation); });
      const Read pieces = ReadWith([&](std::string& out) {
        Decoder decoder(options.notation);
        for (std::size_t at = 0; at < written.size();) {
          const std::size_t n = std::min(piece(random), written.size() - at);
          decoder.Feed(std::string_view(written).substr(at, n), out);
          at += n;
        }
        decoder.Finish(out);
      });
      ExpectSameRead(whole, pieces, written);
    }
  }
}

// What may stand inside a run of plain codes, or end it: codes out of range,
// too long, with a 0 first, signed or in hex; other blanks and separators;
// line breaks (CR LF too), continuations and comments; other terms.
constexpr std::string_view kRunBreakers[] = {
    "256",  "999",  "1000", "0",       "00",     "07",    "-5",     "+5",       "0x41", "&H41",
    " ",    "  ",   "\t",   ",",       ", ",     ",,",    "\r\n",   "\n",       "\r",   " _\r\n",
    " _\n", "\\\n", "`\n",  "/* c */", "# c\n",  "' c\n", "-- c\n", "x",        ")",    "(",
    "Chr(", "chr(", " & ",  " + ",     "[char]", "'a'",   "\"",     "\xC3\xA9",
};

// Long runs of codes as written, with a few of the bytes above put in
// anywhere, read whole (with the path of long runs) give what pieces of at
// most 40 bytes give, which leave too little ahead for it: the same bytes,
// or the same refusal at the same offset.
TEST(RoundTrip, RunBreakersReadAsTheGeneralStepsReadThem) {
  std::mt19937 random(31);
  std::uniform_int_distribution<std::size_t> piece(1, 40);
  std::uniform_int_distribution<std::size_t> breaker(0, std::size(kRunBreakers) - 1);
  for (const EncodeOptions& options : EveryForm()) {
    if (options.literals || options.width == 1 || options.width == 23) continue;
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 12; ++i) {
      const std::string text =
          i % 3 == 0 ? AsciiText(random, 600)
                     : testing::RandomText(random, *options.unit, 600, MinByte(options.notation));
      std::string written = Encode(text, options);
      if (written.empty()) continue;
      std::uniform_int_distribution<std::size_t> at(0, written.size() - 1);
      for (int edits = i % 4; edits > 0; --edits) {
        written.insert(at(random), kRunBreakers[breaker(random)]);
      }
      const Read whole =
          ReadWith([&](std::string& out) { out = Decode(written, options.notation); });
      const Read pieces = ReadWith([&](std::string& out) {
        Decoder decoder(options.notation);
        for (std::size_t from = 0; from < written.size();) {
          const std::size_t n = std::min(piece(random), written.size() - from);
          decoder.Feed(std::string_view(written).substr(from, n), out);
          from += n;
        }
        decoder.Finish(out);
      });
      ExpectSameRead(whole, pieces, written);
      // chr$ gives TAB for the codes below 9.
      if (i % 4 == 0 && options.notation != NotationId::kChrDollar) {
        ASSERT_EQ(whole.bytes, text) << "unedited";
      }
    }
  }
}

// A code out of range deep inside a run is refused where its digits stand.
TEST(RoundTrip, RunsRefuseACodeOutOfRangeAtItsDigits) {
  std::string vb = "Chr(1)";
  std::string decimal = "1";
  std::string python = "bytes([1";
  std::string powershell = "\"\" + ";
  for (int i = 0; i < 20; ++i) vb += " & Chr(2)";
  for (int i = 0; i < 40; ++i) decimal += ", 2";
  for (int i = 0; i < 40; ++i) python += ", 2";
  for (int i = 0; i < 30; ++i) powershell += "[char]65 + ";
  vb += " & Chr(256)";
  decimal += ", 300";
  python += ", 256";
  powershell += "[char]99999 + [char]66";
  for (int i = 0; i < 20; ++i) vb += " & Chr(3)";
  for (int i = 0; i < 40; ++i) decimal += ", 4";
  for (int i = 0; i < 40; ++i) python += ", 4";
  python += "])";
  struct Row {
    const char* name;
    NotationId id;
    const std::string& text;
    std::size_t offset;
  };
  const Row rows[] = {
      {"vb", NotationId::kVb, vb, 193},
      {"decimal", NotationId::kDecimal, decimal, 123},
      {"python", NotationId::kPython, python, 130},
      {"powershell", NotationId::kPowershell, powershell, 341},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      Decode(row.text, row.id);
      ADD_FAILURE() << "not refused";
    } catch (const DecodeError& e) {
      EXPECT_EQ(e.Offset(), row.offset);
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace glyphmill::notations
