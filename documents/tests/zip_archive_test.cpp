#include "glyphmill/documents/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/testing/writers.h"

namespace glyphmill::documents {
namespace {

void Set32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

const std::vector<std::pair<std::string, std::string>> kEntries{
    {"[Content_Types].xml", "<Types/>"},
    {"word/vbaProject.bin", std::string(5000, 'v') + "end"},
    {"empty", ""},
};

TEST(ZipArchive, ReadsStoredAndDeflatedEntries) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    const std::string bytes = testing::WriteZip(kEntries, stored);
    const ZipArchive zip(bytes);
    ASSERT_EQ(zip.Entries().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(zip.Entries()[i].name, kEntries[i].first);
      EXPECT_EQ(zip.Read(zip.Entries()[i]), kEntries[i].second);
    }
  }
}

// Damage to one field of a two-entry archive. Offsets: the first local
// header at 0 ("a", 5 bytes stored), its central record at 36.
TEST(ZipArchive, RefusesHostileArchives) {
  const std::string good = testing::WriteZip({{"a", "hello"}, {"b", "world"}}, true);
  const std::size_t central = 2 * (30 + 1 + 5);
  struct Row {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  const Row rows[] = {
      {"entry claiming 4 GB", [&](std::string& b) { Set32(b, central + 24, 0xFFFFFFFE); },
       "ZIP archive: entry 'a' claims 4294967294 bytes (at most 268435456 are read)"},
      {"more than deflate can give",
       [&](std::string& b) {
         b[central + 10] = 8;
         Set32(b, central + 24, 7000);
       },
       "ZIP archive: entry 'a' claims 7000 bytes from 5 compressed bytes, more than deflate can "
       "give"},
      {"ZIP64 sizes", [&](std::string& b) { Set32(b, central + 24, 0xFFFFFFFF); },
       "ZIP archive: entry 'a' has ZIP64 sizes, not read (no Office document needs them)"},
      {"data past the end", [&](std::string& b) { Set32(b, central + 20, 1000); },
       "ZIP archive: entry 'a': its 1000 bytes at 31 run past the end of the file"},
      {"local header elsewhere", [&](std::string& b) { Set32(b, central + 42, 3); },
       "ZIP archive: entry 'a': local header at 3 is outside the file or has no signature"},
      {"CRC", [&](std::string& b) { b[30 + 1] = 'j'; },
       "ZIP archive: entry 'a': CRC-32 does not match"},
      {"encrypted", [&](std::string& b) { b[central + 8] = 1; },
       "ZIP archive: entry 'a' is encrypted"},
      {"method", [&](std::string& b) { b[central + 10] = 12; },
       "ZIP archive: entry 'a' uses compression method 12 (only stored and deflate are read)"},
      {"directory outside", [&](std::string& b) { Set32(b, b.size() - 6, 5000); },
       "ZIP archive: central directory at 5000 (94 bytes) is outside the file"},
      {"no end record", [](std::string& b) { b[b.size() - 22] = 'Q'; },
       "ZIP archive: no end of central directory record"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = good;
    row.damage(bytes);
    try {
      const ZipArchive zip(bytes);
      for (const ZipEntry& entry : zip.Entries()) zip.Read(entry);
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
}

// A deflate stream that gives more than the entry claims stops at the claim.
TEST(ZipArchive, RefusesMoreOutputThanClaimed) {
  std::string bytes = testing::WriteZip({{"a", std::string(100000, 'x')}});
  const std::size_t central = bytes.size() - 22 - (46 + 1);
  Set32(bytes, central + 24, 1000);
  const ZipArchive zip(bytes);
  try {
    zip.Read(zip.Entries()[0]);
    ADD_FAILURE() << "no error";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "ZIP archive: entry 'a' inflates to more than the 1000 bytes it claims");
  }
}

}  // namespace
}  // namespace glyphmill::documents
