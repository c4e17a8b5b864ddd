#pragma once
// ZIP archives (the container of .docm, .xlsm, .pptm and the other OOXML
// formats), read through their central directory. Entries are stored or
// deflated; ZIP64 archives and encrypted entries are refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphmill::documents {

// The four bytes a ZIP archive's first local header begins with.
inline constexpr std::string_view kZipSignature = "PK\x03\x04";

// The most bytes ZipArchive::Read gives for one entry: far more than any VBA
// project, and a bound on what a lying header can make us allocate.
inline constexpr std::uint64_t kMaxZipEntry = std::uint64_t{256} << 20;

struct ZipEntry {
  std::string name;  // as the archive spells it: "word/vbaProject.bin"
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
};

class ZipArchive {
 public:
  // Reads the end record and the central directory of `file`, which must
  // outlive this object. Throws DocumentError when there is no end record,
  // the directory lies outside the file or is cut off, or the archive is
  // ZIP64 (sizes or offsets of 4 GiB and more, which no Office document
  // needs).
  explicit ZipArchive(std::string_view file);

  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // The entry's bytes, inflated and checked against its CRC-32 and size.
  // Throws DocumentError for an entry that claims more than kMaxZipEntry,
  // is encrypted, uses another method than stored (0) or deflate (8), whose
  // data lies outside the file, whose deflate stream is broken or gives
  // more or fewer bytes than it claims, or whose CRC-32 differs.
  std::string Read(const ZipEntry& entry) const;

 private:
  std::string_view file_;
  std::vector<ZipEntry> entries_;
};

}  // namespace glyphmill::documents
