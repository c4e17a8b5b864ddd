#include "glyphmill/box_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "failing_allocator.h"

namespace glyphmill {
namespace {

// Two boxes in memory; a box can be told to refuse reads or writes the way a
// front end refuses text its code page cannot hold.
class FakeBoxes : public BoxAccess {
 public:
  bool ReadBox(Box box, std::string& bytes, std::string& error) override {
    if (refuse_read == box) {
      error = "cannot read";
      return false;
    }
    bytes = text[box];
    return true;
  }
  bool WriteBox(Box box, std::string_view bytes, std::string& error) override {
    ++writes;
    if (refuse_write == box) {
      error = "cannot write";
      return false;
    }
    text[box] = bytes;
    return true;
  }

  std::map<Box, std::string> text{{Box::kUpper, ""}, {Box::kLower, ""}};
  std::optional<Box> refuse_read, refuse_write;
  int writes = 0;
};

TEST(BoxCommandsTest, EncodeWritesTheLowerBoxAndKeepsTheUpper) {
  FakeBoxes boxes;
  boxes.text[Box::kUpper] = "abc";
  boxes.text[Box::kLower] = "old";
  EXPECT_EQ(RunEncodeCommand(boxes).status, CommandStatus::kDone);
  EXPECT_EQ(boxes.text[Box::kLower], "CHR$(97, 98, 99)");
  EXPECT_EQ(boxes.text[Box::kUpper], "abc");
}

TEST(BoxCommandsTest, DecodeWritesTheUpperBoxAndKeepsTheLower) {
  FakeBoxes boxes;
  boxes.text[Box::kUpper] = "old";
  boxes.text[Box::kLower] = "CHR$(72, 105)";
  EXPECT_EQ(RunDecodeCommand(boxes).status, CommandStatus::kDone);
  EXPECT_EQ(boxes.text[Box::kUpper], "Hi");
  EXPECT_EQ(boxes.text[Box::kLower], "CHR$(72, 105)");
}

// A dialog's own decoder reads the lower box once and fills the upper one.
TEST(BoxCommandsTest, DecodeWithTheDialogsDecoder) {
  FakeBoxes boxes;
  boxes.text[Box::kLower] = "CHR$(72, 105)";
  std::string read;
  const CommandResult result = RunDecodeCommandWith(boxes, [&read](std::string_view notation) {
    read += notation;
    return std::string("Hi");
  });
  EXPECT_EQ(result.status, CommandStatus::kDone);
  EXPECT_EQ(read, "CHR$(72, 105)");
  EXPECT_EQ(boxes.text[Box::kUpper], "Hi");
  EXPECT_EQ(boxes.writes, 1);
}

TEST(BoxCommandsTest, EmptyResultsAreWrittenToo) {
  FakeBoxes boxes;
  boxes.text[Box::kLower] = "old";
  RunEncodeCommand(boxes);
  EXPECT_EQ(boxes.text[Box::kLower], "");
  boxes.text[Box::kUpper] = "old";
  boxes.text[Box::kLower] = "CHR$()";
  RunDecodeCommand(boxes);
  EXPECT_EQ(boxes.text[Box::kUpper], "");
}

TEST(BoxCommandsTest, RepeatingACommandGivesTheSameResult) {
  FakeBoxes boxes;
  boxes.text[Box::kUpper] = "a\r\nb";
  RunEncodeCommand(boxes);
  const std::string first = boxes.text[Box::kLower];
  RunEncodeCommand(boxes);
  EXPECT_EQ(boxes.text[Box::kLower], first);
  RunDecodeCommand(boxes);
  EXPECT_EQ(boxes.text[Box::kUpper], "a\r\nb");
}

TEST(BoxCommandsTest, OutOfMemoryLeavesBothBoxes) {
  FakeBoxes boxes;
  boxes.text[Box::kUpper] = std::string(100000, 'x');
  boxes.text[Box::kLower] = "CHR$(" + std::string(200000, '7') + ")";
  const std::string upper = boxes.text[Box::kUpper];
  const std::string lower = boxes.text[Box::kLower];
  {
    // Reading the upper box copies 100,000 bytes; its encoding needs 400,004.
    testing::FailAllocationsFrom fail(300000);
    EXPECT_EQ(RunEncodeCommand(boxes).status, CommandStatus::kOutOfMemory);
  }
  {
    // Reading the lower box is spared; the decoder's result is refused.
    testing::FailAllocationsFrom fail(100000, 1);
    EXPECT_EQ(RunDecodeCommand(boxes).status, CommandStatus::kOutOfMemory);
  }
  EXPECT_EQ(boxes.writes, 0);
  EXPECT_EQ(boxes.text[Box::kUpper], upper);
  EXPECT_EQ(boxes.text[Box::kLower], lower);
}

TEST(BoxCommandsTest, RefusedReadOrWriteLeavesBothBoxesAndSaysWhy) {
  FakeBoxes boxes;
  boxes.text[Box::kUpper] = "abc";
  boxes.text[Box::kLower] = "old";
  boxes.refuse_read = Box::kUpper;
  CommandResult result = RunEncodeCommand(boxes);
  EXPECT_EQ(result.status, CommandStatus::kUnconvertible);
  EXPECT_EQ(result.error, "cannot read");
  EXPECT_EQ(boxes.writes, 0);

  boxes.refuse_read.reset();
  boxes.refuse_write = Box::kUpper;
  boxes.text[Box::kLower] = "CHR$(97)";
  result = RunDecodeCommand(boxes);
  EXPECT_EQ(result.status, CommandStatus::kUnconvertible);
  EXPECT_EQ(result.error, "cannot write");
  EXPECT_EQ(boxes.text[Box::kUpper], "abc");
  EXPECT_EQ(boxes.text[Box::kLower], "CHR$(97)");
}

}  // namespace
}  // namespace glyphmill
