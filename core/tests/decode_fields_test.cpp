/*
 * Checks the field walker in three ways: against hand-written readings, against the codes
 * DecodeCodes gives for the same text, and against itself with the text cut into other pieces.
 * Short inputs go through a FieldWalker into Collect, which turns each reading into a comparable
 * Field. Long inputs go through testing::WalkPieces and testing::CountPiecesInBulk instead,
 * because Collect reports a run passed in bulk as a failure. Those tests also require a minimum
 * amount in bulk, so they cannot pass with the fast path unused. The random generators have fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "glyphmill/decode_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/decode_codes.h"
#include "glyphmill/testing/walked_fields.h"

namespace glyphmill {
namespace {

// The largest size_t, which no offset in these inputs reaches. Where size_t has 64 bits, PrintTo
// shows it as -1.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What a test checks of one field; `ignored` is an offset, kNone for none.
struct Field {
  // The field after removed characters are taken out, so it can be shorter than its stretch of
  // input: "chr$(72" gives "chr72".
  std::string text;
  // Counts prefix and suffix characters too: 5 for "&h41%x". It can be above 0 without a number,
  // as the lone sign of "-x" gives 1.
  std::size_t number_size = 0;
  bool has_number = true;
  bool limited = false;
  // Rows that leave this out expect 9, the code of a field without a number and of one limited
  // from below.
  unsigned char code = 9;
  // A row that sets this has to set the column too, since the default column 0 stands for no
  // position.
  std::size_t ignored = kNone;
  std::size_t ignored_line = 1;
  std::size_t ignored_column = 0;
  // These defaults are the start of the input, so rows leave them out for a first field. Offsets
  // count from 0, lines and columns from 1.
  std::size_t begin = 0;
  std::size_t begin_line = 1;
  std::size_t begin_column = 1;

  // Compares member by member, so a member added to Field also has to be filled in
  // Collect::OnField, and shown in PrintTo if a failure is to be readable.
  bool operator==(const Field&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of fields fails. The code
// goes through int so that it prints as a number and not as a raw character.
void PrintTo(const Field& f, std::ostream* os) {
  *os << "{text " << ::testing::PrintToString(f.text) << ", number " << f.number_size
      << (f.has_number ? "" : " (none)") << (f.limited ? " limited" : "") << ", code "
      << int{f.code} << ", ignored at " << static_cast<long long>(f.ignored) << " ("
      << f.ignored_line << ':' << f.ignored_column << "), begins at " << f.begin << " ("
      << f.begin_line << ':' << f.begin_column << ")}";
}

// Keeps three parallel records of one walk: fields for comparison, readings for checks on the raw
// positions, and codes as a string that can be compared with DecodeCodes directly.
class Collect final : public FieldSink {
 public:
  // Only runs of more than a block of short fields are passed in bulk: the
  // inputs here are shorter.
  void OnPlainFields(std::string_view run) override {
    // The failure is not fatal and the run's codes are not added, so a comparison of codes after
    // it is likely to fail as well.
    ADD_FAILURE() << "plain fields in bulk: " << run.size();
  }
  void OnField(const FieldReading& r) override {
    Field f;
    f.text = std::string(r.text);
    f.number_size = r.number_size;
    f.has_number = r.has_number;
    f.limited = r.limited;
    f.code = r.code;
    // Without ignored text the defaults of Field stay, so whatever position the reading holds then
    // does not affect equality.
    if (r.has_ignored) {
      f.ignored = r.ignored.offset;
      f.ignored_line = r.ignored.line;
      f.ignored_column = r.ignored.column;
    }
    f.begin = r.begin.offset;
    f.begin_line = r.begin.line;
    f.begin_column = r.begin.column;
    fields.push_back(f);
    readings.push_back(r);
    // The text already has its own copy in `fields`; dropping it here means that no saved reading
    // depends on how long r.text stays valid.
    readings.back().text = {};
    codes.push_back(static_cast<char>(r.code));
  }
  std::vector<Field> fields;
  std::vector<FieldReading> readings;
  std::string codes;
};

// Feeds the pieces in order, empty ones included, and finishes the walk before the fields are
// copied out. The pieces are views, so their text has to outlive the call; the result does not
// need it.
std::vector<Field> Walk(const std::vector<std::string_view>& pieces) {
  Collect collect;
  FieldWalker walker(collect);
  for (const std::string_view piece : pieces) walker.Feed(piece);
  walker.Finish();
  return collect.fields;
}

struct Row {
  const char* name;
  std::string input;
  std::vector<Field> fields;
};

// Offsets count the raw input, removed characters included. In "CHR$(72, 105)" the first field
// begins at 0, not at its digits, and the second at 9, column 10. In "CHR$(72,105)" the comma has
// no blank after it and so ends no field: 72 is read, and the ignored text starts at that comma,
// offset 7.
TEST(FieldWalkerTest, ReadsEachFieldAsTheDecoderDoes) {
  const std::string long_tail = "1" + std::string(31, 'x') + "\n\nx, 66";
  // Some codes need working out. "&H41" loses its H and is read as octal &41, 4 * 8 + 1 = 33.
  // Halves round to even, so 8.5 becomes 8 and is limited to 9, while 8.51 becomes 9 unaided;
  // 255.5 becomes 256 and is limited to 255.
  const Row rows[] = {
      {"clean",
       "CHR$(72, 105)",
       {{.text = "72", .number_size = 2, .code = 72},
        {.text = "105", .number_size = 3, .code = 105, .begin = 9, .begin_column = 10}}},
      {"blanks around numbers are not ignored text",
       "CHR$(  97 ,  98 )\n",
       {{.text = "97 ", .number_size = 2, .code = 97},
        {.text = "98 \n", .number_size = 2, .code = 98, .begin = 12, .begin_column = 13}}},
      {"comma without its blank",
       "CHR$(72,105)",
       {{.text = "72,105", .number_size = 2, .code = 72, .ignored = 7, .ignored_column = 8}}},
      {"concatenated calls",
       "CHR$(65) + CHR$(66)",
       {{.text = "65 + 66", .number_size = 2, .code = 65, .ignored = 9, .ignored_column = 10}}},
      {"two lines",
       "CHR$(97)\r\nCHR$(98)\r\n",
       {{.text = "97\r\n98\r\n",
         .number_size = 2,
         .code = 97,
         .ignored = 15,
         .ignored_line = 2,
         .ignored_column = 6}}},
      {"lower-case name",
       "chr$(72, 105)",
       {{.text = "chr72", .has_number = false, .ignored = 0, .ignored_column = 1},
        {.text = "105", .number_size = 3, .code = 105, .begin = 9, .begin_column = 10}}},
      {"upper-case H of a prefix is dropped",
       "CHR$(&H41)",
       {{.text = "&41", .number_size = 3, .code = 33}}},
      {"limited",
       "CHR$(300), CHR$(-5), CHR$(0), CHR$(8.5), CHR$(8.51), CHR$(255.5)",
       {{.text = "300", .number_size = 3, .limited = true, .code = 255},
        {.text = "-5",
         .number_size = 2,
         .limited = true,
         .code = 9,
         .begin = 11,
         .begin_column = 12},
        {.text = "0",
         .number_size = 1,
         .limited = true,
         .code = 9,
         .begin = 21,
         .begin_column = 22},
        {.text = "8.5",
         .number_size = 3,
         .limited = true,
         .code = 9,
         .begin = 30,
         .begin_column = 31},
        {.text = "8.51", .number_size = 4, .code = 9, .begin = 41, .begin_column = 42},
        {.text = "255.5",
         .number_size = 5,
         .limited = true,
         .code = 255,
         .begin = 53,
         .begin_column = 54}}},
      {"empty and blank fields",
       "CHR$(97, , 98, )",
       {{.text = "97", .number_size = 2, .code = 97},
        {.text = "", .has_number = false, .begin = 9, .begin_column = 10},
        {.text = "98", .number_size = 2, .code = 98, .begin = 11, .begin_column = 12},
        {.text = "", .has_number = false, .begin = 15, .begin_column = 16}}},
      {"line break after a delimiter",
       "97, \r\n98",
       {{.text = "97", .number_size = 2, .code = 97},
        {.text = "\r\n98",
         .has_number = false,
         .ignored = 6,
         .ignored_line = 2,
         .ignored_column = 1,
         .begin = 4,
         .begin_column = 5}}},
      {"signs and points alone are no number",
       "-x, ., &H, &h",
       {{.text = "-x", .number_size = 1, .has_number = false, .ignored = 1, .ignored_column = 2},
        {.text = ".", .number_size = 1, .has_number = false, .begin = 4, .begin_column = 5},
        {.text = "&", .number_size = 1, .has_number = false, .begin = 7, .begin_column = 8},
        {.text = "&h", .number_size = 2, .has_number = false, .begin = 11, .begin_column = 12}}},
      {"suffixes belong to the number",
       "&hFFFF&&x, &h41%x, &h41????, &h41&x",
       {{.text = "&hFFFF&&x",
         .number_size = 8,
         .limited = true,
         .code = 255,
         .ignored = 8,
         .ignored_column = 9},
        {.text = "&h41%x",
         .number_size = 5,
         .code = 65,
         .ignored = 16,
         .ignored_column = 17,
         .begin = 11,
         .begin_column = 12},
        {.text = "&h41????",
         .number_size = 7,
         .code = 65,
         .ignored = 26,
         .ignored_column = 27,
         .begin = 19,
         .begin_column = 20},
        {.text = "&h41&x",
         .number_size = 5,
         .code = 65,
         .ignored = 34,
         .ignored_column = 35,
         .begin = 29,
         .begin_column = 30}}},
      {"exponent letter without digits",
       "1e+x",
       {{.text = "1e+x",
         .number_size = 3,
         .limited = true,
         .code = 9,
         .ignored = 3,
         .ignored_column = 4}}},
      {"removed characters inside a delimiter",
       "97,C 98",
       {{.text = "97", .number_size = 2, .code = 97},
        {.text = "98", .number_size = 2, .code = 98, .begin = 5, .begin_column = 6}}},
      {"text is cut, lines still counted",
       long_tail,
       {{.text = long_tail.substr(0, 32),
         .number_size = 1,
         .limited = true,
         .ignored = 1,
         .ignored_column = 2},
        {.text = "66",
         .number_size = 2,
         .code = 66,
         .begin = 37,
         .begin_line = 3,
         .begin_column = 4}}},
      {"nothing but removed characters", "CHR$()", {}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the trace names the
  // row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Walk({row.input}), row.fields);
  }
}

// Random notation-like texts, walked whole and in two pieces split at every
// place: the codes are DecodeCodes', and the readings do not depend on where
// the input was split.
TEST(FieldWalkerTest, AgreesWithTheDecoderWhereverTheInputIsSplit) {
  std::mt19937 random(11);
  // Two commas and three blanks among the 33 characters make delimiters and empty fields turn up
  // often.
  const std::string_view alphabet = "0123456789, ,  CHR$()&hHe.-+%?\r\nx";
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 59, so the empty input is met too. Much longer texts could hold a run
    // passed in bulk, which Collect does not accept.
    std::string input(random() % 60, ' ');
    for (char& c : input) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(::testing::PrintToString(input));
    const std::vector<Field> whole = Walk({input});
    // A second walk of the whole input, because Walk returns neither the codes nor the readings.
    Collect collect;
    FieldWalker walker(collect);
    walker.Feed(input);
    walker.Finish();
    ASSERT_EQ(collect.codes, DecodeCodes(input));
    for (const FieldReading& r : collect.readings) {
      if (r.has_ignored) {
        // Ignored text has to start at a character that exists, never at the end of the input.
        ASSERT_LT(r.ignored.offset, input.size());
      }
    }
    // Both ends are included, so the walker also meets an empty first piece and an empty second
    // one.
    for (std::size_t split = 0; split <= input.size(); ++split) {
      const std::string_view view(input);
      ASSERT_EQ(Walk({view.substr(0, split), view.substr(split)}), whole) << "split at " << split;
    }
  }
}

// Fields of one to three digits, the walker's shortcut, with leading zeros
// and between other fields, against the decoder and against the general
// path (which a piece of one byte always takes).
TEST(FieldWalkerTest, ShortFieldsAgreeWithTheGeneralPath) {
  for (unsigned value = 0; value < 1000; ++value) {
    // 7 is tried as 7, 07 and 007, 42 as 42 and 042, and 300 only as itself; longer spellings are
    // skipped below.
    for (const std::string& digits :
         {std::to_string(value), "0" + std::to_string(value), "00" + std::to_string(value)}) {
      if (digits.size() > 3) continue;
      std::string input = digits;
      // For 7 this builds "7, 7, x7, 7": the x makes the third field one without a number, between
      // fields that are short digits.
      for (const char* before : {", ", ", x", ", "}) {
        input += before;
        input += digits;
      }
      SCOPED_TRACE(input);
      Collect collect;
      FieldWalker walker(collect);
      walker.Feed(input);
      walker.Finish();
      ASSERT_EQ(collect.codes, DecodeCodes(input));
      std::vector<std::string_view> bytes;
      for (std::size_t i = 0; i < input.size(); ++i)
        bytes.push_back(std::string_view(input).substr(i, 1));
      ASSERT_EQ(collect.fields, Walk(bytes));
      // Leading zeros do not matter here: 008 is limited just as 8 is, and 009 is not. The bounds
      // 9 and 255 are themselves within range.
      ASSERT_EQ(collect.fields[0].limited, value < 9 || value > 255);
    }
  }
}

// Long runs of short fields, which the walker passes in bulk, broken now and
// then by a field with something to say: the codes are the decoder's, and
// the fields with something to say are those (at the same places) that a
// walk one byte at a time finds, which never passes a run in bulk. The walker
// reads runs in longer calls the longer they stay clean, so the odd fields
// come close together and far apart.
TEST(FieldWalkerTest, RunsOfPlainFieldsPassInBulk) {
  struct Spacing {
    const char* name;
    int rounds;
    int most_fields;
    unsigned odd_one_in;
  };
  // The second spacing has 20 to 23999 fields a round, about 12000 on average, so about two odd
  // fields in each; the first has one in about 40.
  const Spacing spacings[] = {
      {"odd fields close together", 200, 320, 40},
      {"odd fields after runs long enough for the longest calls", 12, 24000, 6000},
  };
  std::mt19937 random(12);
  // Both sides of each limit are here: 9 and 255 are in range, 7, 0, 256 and 300 are not. The
  // others have no number or, as "97,98", ignored text.
  const char* const odd[] = {"7", "", "300", "9", "255", "97,98", "x", "0", "256"};
  for (const Spacing& spacing : spacings) {
    SCOPED_TRACE(spacing.name);
    // Summed over the rounds of one spacing, since a single short round may pass little in bulk.
    std::size_t in_bulk = 0;
    for (int round = 0; round < spacing.rounds; ++round) {
      std::string input;
      const int fields =
          20 + static_cast<int>(random() % static_cast<unsigned>(spacing.most_fields - 20));
      for (int i = 0; i < fields; ++i) {
        if (i > 0) input += ", ";
        if (random() % spacing.odd_one_in == 0) {
          input += odd[random() % std::size(odd)];
        } else {
          // Gives 10 to 254, so these fields are never limited and 9 and 255 come only from the
          // odd list.
          input += std::to_string(10 + random() % 245);
        }
      }
      SCOPED_TRACE(::testing::Message() << "round " << round << ", " << fields << " fields");
      const testing::Walked whole = testing::WalkPieces({input});
      ASSERT_EQ(whole.codes, DecodeCodes(input));
      std::vector<std::string_view> bytes;
      for (std::size_t i = 0; i < input.size(); ++i) {
        bytes.push_back(std::string_view(input).substr(i, 1));
      }
      const testing::Walked bytewise = testing::WalkPieces(bytes);
      ASSERT_EQ(bytewise.codes, whole.codes);
      // Shows that the reference walk stayed off the bulk path; otherwise both sides could share
      // the same mistake.
      ASSERT_EQ(bytewise.in_bulk, 0U);
      in_bulk += whole.in_bulk;
      // Has to hold before the loop, which indexes both lists by the same i; ASSERT leaves the
      // test if it does not.
      ASSERT_EQ(bytewise.fields.size(), whole.fields.size());
      for (std::size_t i = 0; i < whole.fields.size(); ++i) {
        const FieldReading& a = whole.fields[i].reading;
        const FieldReading& b = bytewise.fields[i].reading;
        ASSERT_EQ(whole.fields[i].text, bytewise.fields[i].text) << i;
        ASSERT_EQ(a.begin.offset, b.begin.offset) << i;
        ASSERT_EQ(a.begin.column, b.begin.column) << i;
        ASSERT_EQ(a.has_ignored, b.has_ignored) << i;
        // Compared even when neither field has ignored text, so both walks must leave the same
        // offset there in that case too.
        ASSERT_EQ(a.ignored.offset, b.ignored.offset) << i;
        ASSERT_EQ(a.limited, b.limited) << i;
      }
    }
    EXPECT_GT(in_bulk, 10000U);
  }
}

// The input in pieces of random sizes, walked taking limited fields in bulk.
testing::CountedInBulk CountInPieces(std::string_view input, std::mt19937& random) {
  // The pieces are views into the caller's text, which has to stay alive until the count is done.
  // An empty input gives no pieces.
  std::vector<std::string_view> pieces;
  while (!input.empty()) {
    // The 1 + keeps a piece from being empty, so each turn shortens the input and the loop ends;
    // min cuts the last piece to what is left.
    const std::size_t piece = std::min<std::size_t>(input.size(), 1 + random() % 20000);
    pieces.push_back(input.substr(0, piece));
    input.remove_prefix(piece);
  }
  return testing::CountPiecesInBulk(pieces);
}

// Runs of fields worth anything from 0 to 999, with leading zeros, as the
// decoder's kernels read them at the level in force, counted in bulk: as
// many limited fields as a walk that hands over each one, the same codes as
// the decoder, wherever the pieces end.
TEST(ShortFieldsInBulkTest, CountTheLimitedFieldsThatAWalkFieldByFieldFinds) {
  std::mt19937 random(21);
  // 1000 and 2.5 are limited without being one to three plain digits (2.5 rounds to 2, below 9),
  // so the total has to combine fields counted in bulk with fields read singly.
  const char* const odd[] = {"", "x", "1000", "97,98", "\n7", "2.5"};
  std::size_t in_bulk = 0;
  for (int round = 0; round < 40; ++round) {
    std::string input = "CHR$(";
    const auto fields = static_cast<unsigned>(2000 + random() % 4000);
    for (unsigned i = 0; i < fields; ++i) {
      if (i > 0) input += ", ";
      if (random() % 500 == 0) {
        input += odd[random() % std::size(odd)];
        continue;
      }
      // Small values and values past 255 often, so that blocks hold several.
      const unsigned kind = random() % 4;
      // Kind 0 gives 0 to 11, of which nine are below 9; kind 1 gives 250 to 259, of which four
      // are past 255; the other two kinds give 0 to 999.
      const auto value = static_cast<unsigned>(kind == 0   ? random() % 12
                                               : kind == 1 ? 250 + random() % 10
                                                           : random() % 1000);
      // Each zero is added with a chance of one in eight, up to three digits: 7 mostly stays 7,
      // and becomes 007 once in 64 times.
      std::string digits = std::to_string(value);
      while (digits.size() < 3 && random() % 8 == 0) digits.insert(0, "0");
      input += digits;
    }
    input += ")";
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const testing::CountedInBulk counted = CountInPieces(input, random);
    ASSERT_EQ(counted.codes, DecodeCodes(input));
    // The expected count comes from a walk of the uncut input, so a limited field lost or counted
    // twice at a piece's end shows up here.
    ASSERT_EQ(counted.limited, testing::LimitedFieldsOf(testing::WalkPieces({input})));
    ASSERT_EQ(counted.input, input);
    ASSERT_TRUE(counted.short_fields_plain);
    in_bulk += counted.in_bulk;
  }
  EXPECT_GT(in_bulk, 10000U);
}

TEST(ShortFieldsInBulkTest, CountEachLimitedValueOnce) {
  // 7, 0, 8, 008, 000, 256, 999, 300 and 1000 are limited; 9, 09, 009, 255
  // and 10 are not. A hundred copies make a run long enough for blocks.
  std::string run;
  for (int i = 0; i < 100; ++i) run += "7, 9, 09, 009, 0, 8, 008, 000, 255, 256, 999, 300, 10, ";
  // Each run ends in a delimiter, so 1000 and 12 follow as fields of their own and no empty field
  // is left at the end. The four digits of 1000 interrupt the short fields between the runs.
  const std::string input = run + "1000, " + run + "12";
  std::mt19937 random(22);
  const testing::CountedInBulk counted = CountInPieces(input, random);
  EXPECT_EQ(counted.codes, DecodeCodes(input));
  // Eight limited fields a copy, times 100 copies, times two runs, is 1600; 1000 adds one and 12
  // adds none.
  EXPECT_EQ(counted.limited, 1601U);
  EXPECT_GT(counted.in_bulk, 1000U);
}

TEST(FieldWalkerTest, StartsOverAfterFinish) {
  Collect collect;
  FieldWalker walker(collect);
  // Ends with a comma still waiting for its blank and after a line break, so state left over from
  // either would show in the next walk.
  walker.Feed("CHR$(72,\n");
  walker.Finish();
  walker.Feed("x");
  walker.Finish();
  ASSERT_EQ(collect.fields.size(), 2U);
  EXPECT_EQ(collect.fields[1],
            (Field{.text = "x", .has_number = false, .ignored = 0, .ignored_column = 1}));
}

}  // namespace
}  // namespace glyphmill
