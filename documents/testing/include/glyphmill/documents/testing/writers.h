#pragma once
// Writers of the formats the document readers read, for tests and fuzz
// seeds only: the VBA compression, compound files, VBA projects inside them
// and ZIP archives. Each writes the plainest valid form, so that a test can
// then damage one field by its offset.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace glyphmill::documents::testing {

// `data` in the VBA compression: greedy copy tokens (the longest match
// within the chunk), a chunk kept as it is when compressing does not help.
std::string CompressVba(std::string_view data);

struct WrittenCompoundFile {
  std::string bytes;
  std::map<std::string, std::uint32_t> start;  // each stream's first (mini) sector, by path
  std::size_t fat_offset = 0;                  // file offset of the first FAT sector
  std::size_t directory_offset = 0;            // file offset of the first directory sector
};

// A version 3 compound file (512-byte sectors) holding `streams` by path
// ("Macros/VBA/dir"); the storages on the way are made. Streams under 4096
// bytes go to the mini stream.
WrittenCompoundFile WriteCompoundFile(const std::map<std::string, std::string>& streams);

struct TestModule {
  std::string name;  // ASCII
  enum class Kind { kProcedural, kDocument, kClass, kForm } kind = Kind::kProcedural;
  std::string source;       // as the project stores it, code page bytes
  std::string stream = {};  // its stream's name; empty: the module's name
};

// The streams of a VBA project under `storage` ("Macros", "_VBA_PROJECT_CUR",
// "" for a vbaProject.bin): VBA/dir, VBA/_VBA_PROJECT, one stream per module
// (a few bytes of cache before its compressed source) and PROJECT.
std::map<std::string, std::string> VbaProjectStreams(const std::string& storage,
                                                     const std::vector<TestModule>& modules,
                                                     std::uint16_t code_page = 1252);

// The decompressed dir stream VbaProjectStreams writes.
std::string VbaDirStream(const std::vector<TestModule>& modules, std::uint16_t code_page);

// A PowerPoint Document stream holding `storage` (a compound file) as its
// VBA project's record inside a container, zlib-compressed or as it is.
std::string PowerPointStream(const std::string& storage, bool compressed = true);

// A ZIP archive of `entries` in order, each deflated (or stored when
// `stored`).
std::string WriteZip(const std::vector<std::pair<std::string, std::string>>& entries,
                     bool stored = false);

}  // namespace glyphmill::documents::testing
