// The dialog's commands in other notations over two views of the same boxes:
// Latin-1 bytes (a code page) and UTF-8 text.
#include "glyphmill/notation_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace glyphmill {
namespace {

using notations::NotationId;

// The boxes hold UTF-8; the bytes view is Latin-1 and refuses what it cannot hold.
struct Storage {
  std::map<Box, std::string> utf8{{Box::kUpper, ""}, {Box::kLower, ""}};
};

class TextView : public BoxAccess {
 public:
  explicit TextView(Storage& s) : s_(s) {}
  bool ReadBox(Box box, std::string& bytes, std::string&) override {
    bytes = s_.utf8[box];
    return true;
  }
  bool WriteBox(Box box, std::string_view bytes, std::string&) override {
    s_.utf8[box] = bytes;
    return true;
  }

 private:
  Storage& s_;
};

class Latin1View : public BoxAccess {
 public:
  explicit Latin1View(Storage& s) : s_(s) {}
  bool ReadBox(Box box, std::string& bytes, std::string& error) override {
    const std::string& t = s_.utf8[box];
    bytes.clear();
    for (std::size_t i = 0; i < t.size(); ++i) {
      const auto c = static_cast<unsigned char>(t[i]);
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < t.size()) {
        bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(t[++i]) & 0x3F));
      } else {
        error = "not in Latin-1";
        return false;
      }
    }
    return true;
  }
  bool WriteBox(Box box, std::string_view bytes, std::string&) override {
    std::string t;
    for (const char ch : bytes) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x80) {
        t += static_cast<char>(c);
      } else {
        t += static_cast<char>(0xC0 | (c >> 6));
        t += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    s_.utf8[box] = t;
    return true;
  }

 private:
  Storage& s_;
};

struct Row {
  const char* name;
  NotationId id;
  std::string upper;  // UTF-8
  std::string lower;
};

// A byte notation counts the code page's bytes, a character one the
// characters: é is one Latin-1 byte and one UTF-16 unit.
const Row kRows[] = {
    {"vb bytes of the code page", NotationId::kVb, "a\xC3\xA9", "Chr(97) & Chr(233)"},
    {"js characters", NotationId::kJs, "\xE2\x82\xAC", "String.fromCharCode(8364)"},
    {"html", NotationId::kHtml, "a\xC3\xA9", "&#97;&#233;"},
    {"chr$ is the core's", NotationId::kChrDollar, "a\xC3\xA9", "CHR$(97, 233)"},
};

TEST(NotationCommands, EncodeAndDecodeEachWay) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Storage s;
    Latin1View bytes(s);
    TextView text(s);
    s.utf8[Box::kUpper] = row.upper;
    EXPECT_EQ(RunNotationEncodeCommand(bytes, text, row.id).status, CommandStatus::kDone);
    EXPECT_EQ(s.utf8[Box::kLower], row.lower);
    s.utf8[Box::kUpper] = "";
    NotationId read_as = NotationId::kHex;
    EXPECT_EQ(RunNotationDecodeCommand(bytes, text, row.id, read_as).status, CommandStatus::kDone);
    EXPECT_EQ(s.utf8[Box::kUpper], row.upper);
    EXPECT_EQ(read_as, row.id);
  }
}

TEST(NotationCommands, DetectsOrSaysWhyNot) {
  Storage s;
  Latin1View bytes(s);
  TextView text(s);
  NotationId read_as = NotationId::kHex;
  s.utf8[Box::kLower] = "String.fromCharCode(104, 105)";
  EXPECT_EQ(RunNotationDecodeCommand(bytes, text, std::nullopt, read_as).status,
            CommandStatus::kDone);
  EXPECT_EQ(s.utf8[Box::kUpper], "hi");
  EXPECT_EQ(read_as, NotationId::kJs);

  s.utf8[Box::kLower] = "CHR$(72, 105)";
  EXPECT_EQ(RunNotationDecodeCommand(bytes, text, std::nullopt, read_as).status,
            CommandStatus::kDone);
  EXPECT_EQ(s.utf8[Box::kUpper], "Hi");
  EXPECT_EQ(read_as, NotationId::kChrDollar);

  s.utf8[Box::kLower] = "Chr(104) & Chr(x)";
  const CommandResult refused = RunNotationDecodeCommand(bytes, text, NotationId::kVb, read_as);
  EXPECT_EQ(refused.status, CommandStatus::kUnconvertible);
  EXPECT_EQ(refused.error,
            "Lower box, line 1, column 16: read as vb: \"x\" is a variable: only constant codes "
            "can be read");
  EXPECT_EQ(s.utf8[Box::kUpper], "Hi");  // unchanged

  // Detection names the reader that read furthest and where it stopped.
  s.utf8[Box::kLower] = "Chr(72) & _\r\n  Chr(x)";
  EXPECT_EQ(RunNotationDecodeCommand(bytes, text, std::nullopt, read_as).error,
            "Lower box, line 2, column 7: no notation reads all of this input; read as vb, it "
            "gets furthest and stops here: \"x\" is a variable: only constant codes can be read");
}

// Detection reads what the default reads: what CHR$ reads passing over
// nothing, and an empty box, which gives nothing.
TEST(NotationCommands, DetectionReadsWhatTheDefaultReads) {
  struct DefaultRow {
    const char* name;
    const char* lower;
    const char* upper;
  };
  constexpr DefaultRow kDefaultRows[] = {
      {"unclosed CHR$", "CHR$(72, 105", "Hi"},
      {"empty box", "", ""},
  };
  for (const DefaultRow& row : kDefaultRows) {
    SCOPED_TRACE(row.name);
    Storage s;
    Latin1View bytes(s);
    TextView text(s);
    s.utf8[Box::kUpper] = "old";
    s.utf8[Box::kLower] = row.lower;
    NotationId read_as = NotationId::kHex;
    const CommandResult result = RunNotationDecodeCommand(bytes, text, std::nullopt, read_as);
    EXPECT_EQ(result.status, CommandStatus::kDone) << result.error;
    EXPECT_EQ(s.utf8[Box::kUpper], row.upper);
    EXPECT_EQ(read_as, NotationId::kChrDollar);
  }
  // What CHR$ reads only by passing over text is still refused.
  Storage s;
  Latin1View bytes(s);
  TextView text(s);
  for (const char* passed_over : {"Chr(x)", " "}) {
    s.utf8[Box::kLower] = passed_over;
    NotationId read_as = NotationId::kHex;
    EXPECT_EQ(RunNotationDecodeCommand(bytes, text, std::nullopt, read_as).status,
              CommandStatus::kUnconvertible)
        << passed_over;
  }
}

}  // namespace
}  // namespace glyphmill
