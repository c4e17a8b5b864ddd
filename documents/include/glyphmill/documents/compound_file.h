#pragma once
// Compound files (the container of .doc, .xls, .ppt and vbaProject.bin): a
// file system in one file, of sectors chained through a FAT, small streams
// kept in a mini stream of 64-byte sectors, and a directory tree of storages
// and streams.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphmill::documents {

// The eight bytes every compound file begins with.
inline constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

struct CompoundEntry {
  std::string path;  // names from the root down, joined by '/': "Macros/VBA/dir"
  bool storage = false;
  std::uint64_t size = 0;  // of a stream
  std::uint32_t id = 0;    // its index in the directory
};

class CompoundFile {
 public:
  // Reads the header, the FAT (through the DIFAT), the mini FAT and the
  // directory of `file`, which must outlive this object. Throws DocumentError
  // for anything a reader cannot trust: a bad signature or sector size, a
  // mini stream cutoff other than 4096, a sector index past the end of the
  // file or of the FAT, a chain that loops, a directory tree that loops or
  // names an entry past its end, a stream larger than the file could hold.
  explicit CompoundFile(std::string_view file);

  // Every storage and stream but the root, parents before their children.
  const std::vector<CompoundEntry>& Entries() const { return entries_; }

  // The entry at `path`, names compared as the format does (ASCII letters
  // without case), or nullptr.
  const CompoundEntry* Find(std::string_view path) const;

  // The bytes of a stream. Throws DocumentError when its chain is broken
  // (past the end, looping, or shorter than its size).
  std::string Read(const CompoundEntry& stream) const;

 private:
  struct Node {
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };
  std::string Chain(std::uint32_t start, std::uint64_t size, bool mini,
                    const std::string& what) const;
  std::string ReadRegular(std::uint32_t start, std::uint64_t size, const std::string& what) const;

  std::string_view file_;
  std::size_t sector_size_ = 512;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::string mini_stream_;
  std::vector<Node> nodes_;  // by directory index
  std::vector<CompoundEntry> entries_;
};

}  // namespace glyphmill::documents
