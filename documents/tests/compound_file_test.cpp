/*
 * Checks CompoundFile against files made by WriteCompoundFile in three ways: by reading back what
 * was written, by comparing with what Python's olefile reads, and by damaging single fields and
 * expecting a given error. All three start from the same set of streams, so changing a size there
 * can also change the sector numbers and messages the damage table relies on.
 */
#include "glyphmill/documents/compound_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "glyphmill/documents/document_error.h"
#include "glyphmill/documents/testing/writers.h"
#include "run_command.h"

namespace glyphmill::documents {
namespace {

using testing::WriteCompoundFile;

// Overwrites four bytes in place, low byte first, and never grows the string, so `at` + 4 must lie
// within it.
void Set32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The seed shifts the whole sequence, so streams with different seeds differ from their first
// byte: seed 1 gives 1, 32, 63.
std::string Pattern(std::size_t size, int seed) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i)
    out += static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) % 256);
  return out;
}

// Small streams (mini stream), large ones (regular sectors, several FAT
// entries), an empty one, storages two deep.
const std::map<std::string, std::string>& Streams() {
  // The sizes sit on the edges: 64 bytes fill one mini sector and 65 need two, 4096 is the
  // smallest size kept in regular sectors, and 9000 takes 18 of them.
  static const std::map<std::string, std::string> streams{
      {"WordDocument", Pattern(9000, 1)},
      {"Macros/VBA/dir", Pattern(300, 2)},
      {"Macros/VBA/NewMacros", Pattern(64, 3)},
      {"Macros/PROJECT", Pattern(4096, 4)},
      {"Macros/empty", ""},
      {"\x05SummaryInformation", Pattern(65, 5)},
  };
  return streams;
}

TEST(CompoundFile, ListsAndReadsEveryStream) {
  const testing::WrittenCompoundFile written = WriteCompoundFile(Streams());
  const CompoundFile file(written.bytes);
  std::map<std::string, std::string> read;
  for (const CompoundEntry& entry : file.Entries()) {
    if (!entry.storage) read[entry.path] = file.Read(entry);
  }
  // Comparing whole maps also catches streams that are missing or that should not be there.
  EXPECT_EQ(read, Streams());
  // Lookup ignores letter case, while the entry found keeps the path as stored.
  ASSERT_NE(file.Find("macros/vba/NEWMACROS"), nullptr);
  EXPECT_EQ(file.Find("macros/vba/NEWMACROS")->path, "Macros/VBA/NewMacros");
  EXPECT_TRUE(file.Find("Macros/VBA")->storage);
  EXPECT_EQ(file.Find("Macros/VBA/none"), nullptr);
}

// An independent reader lists the same streams and reads the same bytes
// from the written file (and from one damaged in no way it notices).
TEST(CompoundFile, AgreesWithOlefile) {
  const std::string python = GLYPHMILL_PYTHON3;
  if (python.empty() || notations::testing::RunCommand(
                            python + " -c 'import olefile; print(1)' 2>/dev/null") != "1\n") {
    GTEST_SKIP() << "python3 with olefile is not installed";
  }
  const testing::WrittenCompoundFile written = WriteCompoundFile(Streams());
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("glyphmill_compound_" + std::to_string(::getpid()) + ".bin");
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // Python opens it.
  std::ofstream(path, std::ios::binary) << written.bytes;
  const std::string script =
      "import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "for p in sorted('/'.join(e) for e in o.listdir(streams=True,storages=False)):\n"
      "  print(repr(p), o.openstream(p).read().hex())\n";
  const std::string olefile =
      notations::testing::RunCommand(python + " -c \"" + script + "\" " + path.string());
  std::filesystem::remove(path);
  const CompoundFile file(written.bytes);
  std::map<std::string, std::string> ours;
  for (const CompoundEntry& entry : file.Entries()) {
    if (entry.storage) continue;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : file.Read(entry)) {
      hex += kHex[static_cast<unsigned char>(c) >> 4];
      hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    // Python's repr of the names: printable ASCII quoted, \x05 escaped.
    std::string name = "'";
    for (const char c : entry.path) {
      if (c == '\x05') {
        name += "\\x05";
      } else {
        name += c;
      }
    }
    name += "' ";
    name += hex;
    // Keyed by the raw path, so the lines come out in the order Python sorts the names. Sorted by
    // the quoted form, the name with the escaped \x05 would move from first to last, as a
    // backslash comes after the capital letters.
    ours[entry.path] = name;
  }
  std::string expected;
  for (const auto& [stream, line] : ours) expected += line + "\n";
  EXPECT_EQ(olefile, expected);
}

// Each damage to the written file, and the message it must give.
TEST(CompoundFile, RefusesHostileFiles) {
  const testing::WrittenCompoundFile w = WriteCompoundFile(Streams());
  const std::uint32_t word = w.start.at("WordDocument");
  // The entry's index in the directory, from which the table computes its offset as 128 bytes per
  // entry.
  const std::uint32_t word_entry = CompoundFile(w.bytes).Find("WordDocument")->id;
  struct Row {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  // The offsets follow the writer's layout. FAT entry n is at fat_offset + 4 * n, so pointing the
  // stream's third sector back to its first makes a loop. Sector 120 is within the FAT's 128
  // entries but beyond the file's 32 sectors, while 100000 is beyond both. In a directory entry,
  // 72 is the right sibling, 76 the child and 120 the size. In the header, 30 is the sector shift,
  // 44 the FAT sector count, 56 the cutoff and 76 the first FAT sector's number.
  const Row rows[] = {
      {"FAT chain loops", [&](std::string& b) { Set32(b, w.fat_offset + 4 * (word + 2), word); },
       "compound file: FAT chain of stream 'WordDocument' loops at sector "},
      {"sector index past the end of the FAT",
       [&](std::string& b) { Set32(b, w.fat_offset + 4 * word, 100000); },
       "compound file: stream 'WordDocument': sector 100000 is past the end of the FAT"},
      {"sector past the end of the file",
       [&](std::string& b) { Set32(b, w.fat_offset + 4 * word, 120); },
       "compound file: stream 'WordDocument': sector 120 is past the end of the file"},
      {"chain shorter than the size",
       [&](std::string& b) { Set32(b, w.fat_offset + 4 * word, 0xFFFFFFFE); },
       "compound file: stream 'WordDocument' ends after 512 of its 9000 bytes"},
      {"mini stream cutoff 0", [](std::string& b) { Set32(b, 56, 0); },
       "compound file: mini stream cutoff 0 is not 4096"},
      {"sector size", [](std::string& b) { b[30] = 10; },
       "compound file: sector size 2^10 is not 512 or 4096"},
      {"FAT sectors beyond the file", [](std::string& b) { Set32(b, 44, 5000); },
       "compound file: header claims 5000 FAT sectors, the file holds "},
      {"FAT sector past the end", [](std::string& b) { Set32(b, 76, 7777); },
       "compound file: FAT sector 7777 is past the end of the file"},
      {"directory tree loops",
       [&](std::string& b) { Set32(b, w.directory_offset + 128 * 1 + 72, 1); },
       "compound file: directory tree loops at entry 1"},
      {"child past the directory", [&](std::string& b) { Set32(b, w.directory_offset + 76, 5000); },
       "compound file: directory entry 5000 is past the directory's "},
      {"stream larger than the file",
       [&](std::string& b) { Set32(b, w.directory_offset + 128 * word_entry + 120, 0x7FFFFFFF); },
       "compound file: stream 'WordDocument' claims 2147483647 bytes in a file of "},
      {"not a compound file", [](std::string& b) { b[0] = 'x'; },
       "compound file: no compound file header"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row damages a fresh copy, so one row's damage cannot hide another's.
    std::string bytes = w.bytes;
    row.damage(bytes);
    try {
      const CompoundFile file(bytes);
      // Some damage shows when the file is opened and some only when a chain is followed, so every
      // stream is read as well.
      for (const CompoundEntry& entry : file.Entries()) {
        if (!entry.storage) file.Read(entry);
      }
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& e) {
      // Only the start is compared, because some messages go on with numbers that depend on the
      // file.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(row.message).size()), row.message);
    }
  }
}

}  // namespace
}  // namespace glyphmill::documents
