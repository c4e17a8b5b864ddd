// The conversion commands run by a caller's BM_CLICK, through the real edit
// controls of the running program.
#include <ostream>
#include <string>

#include "dialog_fixture.h"
#include "screenshot.h"

namespace glyphmill::win32::testing {
namespace {

// A command: the box it reads, its button, the box it writes.
struct Command {
  int from_box, button, to_box;
};
constexpr Command kEncode{IDC_UPPER_BOX, IDC_ENCODE_BUTTON, IDC_LOWER_BOX};
constexpr Command kDecode{IDC_LOWER_BOX, IDC_DECODE_BUTTON, IDC_UPPER_BOX};

struct ConversionCase {
  const char* name;
  Command command;
  std::string input, expected;
};
void PrintTo(const ConversionCase& row, std::ostream* out) { *out << row.name; }

const ConversionCase kConversions[] = {
    {"EncodeLetters", kEncode, "abc", "CHR$(97, 98, 99)"},
    {"EncodeLineBreak", kEncode, "a\r\nb", "CHR$(97, 13, 10, 98)"},
    {"EncodeDigitWidths", kEncode, "\tA\xFF", "CHR$(9, 65, 255)"},
    {"EncodeBlanksKept", kEncode, " a ", "CHR$(32, 97, 32)"},
    {"EncodeEmptyEmptiesTheLowerBox", kEncode, "", ""},
    {"DecodeNotation", kDecode, "CHR$(72, 105)", "Hi"},
    {"DecodeEmptyNotation", kDecode, "CHR$()", ""},
    {"DecodeEmpty", kDecode, "", ""},
    {"DecodeLowCodesBecomeTab", kDecode, "CHR$(1, 0, 65)", "\t\tA"},
    {"DecodeClampsHigh", kDecode, "CHR$(256, 1E20)", "\xFF\xFF"},
    {"DecodeHexadecimal", kDecode, "CHR$(&h41)", "A"},
    // Halves round to even in the program's floating-point mode.
    {"DecodeHalfUpToEven", kDecode, "CHR$(97.5)", "b"},
    {"DecodeHalfDownToEven", kDecode, "CHR$(98.5)", "b"},
    // Below 97.5 with a 64-bit significand, exactly 97.5 (and so 98, "b")
    // with a 53-bit one: shows the precision inside the running program.
    {"DecodeNeedsSixtyFourBitPrecision", kDecode, "CHR$(97.49999999999999999)", "a"},
};

class CommandTest : public DialogTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CommandTest, ClickReplacesTheOtherBoxAndKeepsItsOwn) {
  const ConversionCase& row = GetParam();
  const Command& command = row.command;
  SetText(command.from_box, row.input);
  SetText(command.to_box, "old text");
  ClickButton(command.button);
  EXPECT_TRUE(WaitForText(command.to_box, row.expected))
      << "got \"" << Text(command.to_box) << "\"";
  EXPECT_EQ(Text(command.from_box), row.input);
  // The same button again gives the same result.
  SetText(command.to_box, "old text");
  ClickButton(command.button);
  EXPECT_TRUE(WaitForText(command.to_box, row.expected));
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
  SetText(IDC_UPPER_BOX, bytes);
  ASSERT_EQ(Text(IDC_UPPER_BOX), bytes) << "the upper box did not keep the bytes";
  ClickButton(IDC_ENCODE_BUTTON);
  EXPECT_TRUE(WaitForText(IDC_LOWER_BOX, notation)) << Text(IDC_LOWER_BOX);
  SetText(IDC_UPPER_BOX, "");
  ClickButton(IDC_DECODE_BUTTON);
  EXPECT_TRUE(WaitForText(IDC_UPPER_BOX, bytes));
}

TEST_F(RoundTripTest, ScreenshotOfTheDialogAfterAnEncode) {
  SetText(IDC_UPPER_BOX, "Hello, world!\r\nabc");
  ClickButton(IDC_ENCODE_BUTTON);
  ASSERT_TRUE(
      WaitForText(IDC_LOWER_BOX,
                  "CHR$(72, 101, 108, 108, 111, 44, 32, 119, 111, 114, 108, 100, 33, 13, 10, "
                  "97, 98, 99)"));
  Settle(200);  // let the dialog repaint before the picture is taken
  RECT frame{};
  GetWindowRect(dialog_, &frame);
  EXPECT_TRUE(SaveScreenshot(frame, "dialog.bmp"));
}

}  // namespace
}  // namespace glyphmill::win32::testing
