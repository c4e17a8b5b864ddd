// The conversion commands run by a caller's BM_CLICK, through the real edit
// controls of the running program.
#include <ostream>
#include <string>

#include "dialog_fixture.h"
#include "screenshot.h"

namespace glyphmill::testing {
namespace {

struct ConversionCase {
  const char* name;
  int from_box, button, to_box;
  std::string input, expected;
};
void PrintTo(const ConversionCase& row, std::ostream* out) { *out << row.name; }

const ConversionCase kConversions[] = {
    {"EncodeLetters", kUpperBox, kEncodeButton, kLowerBox, "abc", "CHR$(97, 98, 99)"},
    {"EncodeLineBreak", kUpperBox, kEncodeButton, kLowerBox, "a\r\nb", "CHR$(97, 13, 10, 98)"},
    {"EncodeDigitWidths", kUpperBox, kEncodeButton, kLowerBox, "\tA\xFF", "CHR$(9, 65, 255)"},
    {"EncodeBlanksKept", kUpperBox, kEncodeButton, kLowerBox, " a ", "CHR$(32, 97, 32)"},
    {"EncodeEmptyEmptiesTheLowerBox", kUpperBox, kEncodeButton, kLowerBox, "", ""},
    {"DecodeNotation", kLowerBox, kDecodeButton, kUpperBox, "CHR$(72, 105)", "Hi"},
    {"DecodeEmptyNotation", kLowerBox, kDecodeButton, kUpperBox, "CHR$()", ""},
    {"DecodeEmpty", kLowerBox, kDecodeButton, kUpperBox, "", ""},
    {"DecodeLowCodesBecomeTab", kLowerBox, kDecodeButton, kUpperBox, "CHR$(1, 0, 65)", "\t\tA"},
    {"DecodeClampsHigh", kLowerBox, kDecodeButton, kUpperBox, "CHR$(256, 1E20)", "\xFF\xFF"},
    {"DecodeHexadecimal", kLowerBox, kDecodeButton, kUpperBox, "CHR$(&h41)", "A"},
    // Halves round to even in the program's floating-point mode.
    {"DecodeHalfUpToEven", kLowerBox, kDecodeButton, kUpperBox, "CHR$(97.5)", "b"},
    {"DecodeHalfDownToEven", kLowerBox, kDecodeButton, kUpperBox, "CHR$(98.5)", "b"},
    // Below 97.5 with a 64-bit significand, exactly 97.5 (and so 98, "b")
    // with a 53-bit one: shows the precision inside the running program.
    {"DecodeNeedsSixtyFourBitPrecision", kLowerBox, kDecodeButton, kUpperBox,
     "CHR$(97.49999999999999999)", "a"},
};

class CommandTest : public DialogTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CommandTest, ClickReplacesTheOtherBoxAndKeepsItsOwn) {
  const ConversionCase& row = GetParam();
  SetText(row.from_box, row.input);
  SetText(row.to_box, "old text");
  ClickButton(row.button);
  EXPECT_TRUE(WaitForText(row.to_box, row.expected)) << "got \"" << Text(row.to_box) << "\"";
  EXPECT_EQ(Text(row.from_box), row.input);
  // The same button again gives the same result.
  SetText(row.to_box, "old text");
  ClickButton(row.button);
  EXPECT_TRUE(WaitForText(row.to_box, row.expected));
}

INSTANTIATE_TEST_SUITE_P(Conversions, CommandTest, ::testing::ValuesIn(kConversions),
                         [](const auto& row) { return std::string(row.param.name); });

using RoundTripTest = DialogTest;

// Both processes run in the prefix's ANSI code page, which the test stage
// pins to 1252 through the locale; bytes 9 to 255 then cross the edit
// controls unchanged, the five that 1252 leaves unassigned included.
TEST_F(RoundTripTest, EveryByteFromNineTo255ThroughTheEditControls) {
  ASSERT_EQ(GetACP(), 1252u) << "the test stage must pin code page 1252";
  std::string bytes, notation = "CHR$(";
  for (int code = 9; code <= 255; ++code) {
    bytes.push_back(static_cast<char>(code));
    notation += std::to_string(code) + (code < 255 ? ", " : ")");
  }
  SetText(kUpperBox, bytes);
  ASSERT_EQ(Text(kUpperBox), bytes) << "the upper box did not keep the bytes";
  ClickButton(kEncodeButton);
  EXPECT_TRUE(WaitForText(kLowerBox, notation)) << Text(kLowerBox);
  SetText(kUpperBox, "");
  ClickButton(kDecodeButton);
  EXPECT_TRUE(WaitForText(kUpperBox, bytes));
}

TEST_F(RoundTripTest, ScreenshotOfTheDialogAfterAnEncode) {
  SetText(kUpperBox, "Hello, world!\r\nabc");
  ClickButton(kEncodeButton);
  ASSERT_TRUE(
      WaitForText(kLowerBox,
                  "CHR$(72, 101, 108, 108, 111, 44, 32, 119, 111, 114, 108, 100, 33, 13, 10, "
                  "97, 98, 99)"));
  Settle(200);  // let the dialog repaint before the picture is taken
  RECT frame{};
  GetWindowRect(dialog_, &frame);
  EXPECT_TRUE(SaveScreenshot(frame, "dialog.bmp"));
}

}  // namespace
}  // namespace glyphmill::testing
