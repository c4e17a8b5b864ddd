#include "glyphmill/documents/vba_compression.h"

#include <gtest/gtest.h>

#include <string>

#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/testing/writers.h"

namespace glyphmill::documents {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

// The format's published worked examples, byte for byte, and one worked by
// hand: a literal then one copy token 1 back, 0x45 + 3 = 72 long.
TEST(DecompressVba, WorkedExamples) {
  struct Row {
    const char* name;
    std::string compressed;
    std::string expected;
  };
  const Row rows[] = {
      {"no compression", Bytes({0x01, 0x19, 0xB0, 0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66,
                                0x67, 0x68, 0x00, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
                                0x70, 0x00, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x2E}),
       "abcdefghijklmnopqrstuv."},
      {"normal compression",
       Bytes({0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
              0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
              0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x00,
              0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C}),
       "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"},
      {"one long copy", Bytes({0x01, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}), std::string(73, 'a')},
      {"empty", Bytes({0x01}), ""},
      {"uncompressed chunk", Bytes({0x01, 0xFF, 0x3F}) + std::string(4096, 'x'),
       std::string(4096, 'x')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecompressVba(row.compressed), row.expected);
  }
}

TEST(DecompressVba, RefusesBrokenContainers) {
  struct Row {
    const char* name;
    std::string compressed;
    std::size_t limit;
    const char* message;
  };
  const Row rows[] = {
      {"no signature", "", kMaxDecompressed, "compressed data: no signature byte at offset 0"},
      {"signature 2", Bytes({0x02, 0x00, 0xB0}), kMaxDecompressed,
       "compressed data: signature byte 2 is not 1 at offset 0"},
      {"chunk signature", Bytes({0x01, 0x03, 0xA0, 0x00, 0x61}), kMaxDecompressed,
       "compressed data: chunk signature is not 0b011 at offset 1"},
      {"header cut off", Bytes({0x01, 0x03}), kMaxDecompressed,
       "compressed data: chunk header cut off at offset 1"},
      // The first token is a copy: nothing is there to copy from.
      {"copy at the start", Bytes({0x01, 0x03, 0xB0, 0x01, 0x45, 0x00}), kMaxDecompressed,
       "compressed data: copy token before the chunk's start at offset 4"},
      // After one literal a copy 2 back (offset field 1 << 12).
      {"copy before the start", Bytes({0x01, 0x04, 0xB0, 0x02, 0x61, 0x00, 0x10}), kMaxDecompressed,
       "compressed data: copy token 2 bytes back, before the chunk's start at offset 5"},
      {"copy cut off", Bytes({0x01, 0x02, 0xB0, 0x02, 0x61, 0x45}), kMaxDecompressed,
       "compressed data: copy token cut off at offset 5"},
      {"past the limit", Bytes({0x01, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}), 10,
       "compressed data: output beyond 10 at offset 5"},
      {"short uncompressed chunk",
       Bytes({0x01, 0x01, 0x30, 0x61, 0x62}) + Bytes({0x01, 0xB0, 0x00}), kMaxDecompressed,
       "compressed data: uncompressed chunk of 2 bytes, not 4096 at offset 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      DecompressVba(row.compressed, row.limit);
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
}

// More than 4096 bytes out of one chunk: 0x0FFF in a copy token's length
// (4 offset bits) says 4098, past the chunk's 4096.
TEST(DecompressVba, RefusesAChunkBeyond4096Bytes) {
  EXPECT_THROW(DecompressVba(Bytes({0x01, 0x03, 0xB0, 0x02, 0x61, 0xFF, 0x0F})), DocumentError);
}

// Texts of every chunk layout through the test writer and back: several
// chunks, long runs, copies at the widest offsets, bytes of every value.
TEST(DecompressVba, ReadsWhatTheWriterWrites) {
  std::string mixed;
  for (int i = 0; i < 20000; ++i) mixed += static_cast<char>((i * 7919) % 251);
  std::string source;
  for (int i = 0; i < 400; ++i)
    source += "  x = Chr(" + std::to_string(i % 256) + ") & Chr(104)\r\n";
  const std::string texts[] = {"a", std::string(4096, 'z'), std::string(4097, 'z'), mixed, source};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(DecompressVba(testing::CompressVba(text)), text);
  }
}

}  // namespace
}  // namespace glyphmill::documents
