/*
 * Opens a ZIP archive held in memory and hands out its entries' bytes. The constructor finds the
 * end record by searching backwards, checks it, and walks the central directory into the entry
 * list; Read then takes one of those entries, follows its offset to the local header and returns
 * the unpacked bytes. Sizes, method and CRC come from the central directory, and the local header
 * serves only to confirm the signature and find where the data starts. Broken rules are reported
 * through Fail as a DocumentError.
 */
#include "glyphmill/documents/zip_archive.h"

#include <zlib.h>

#include "bytes.h"
#include "glyphmill/documents/document_error.h"
#include "inflate.h"

namespace glyphmill::documents {

namespace {

using detail::Fits;
using detail::U16;
using detail::U32;

constexpr std::string_view kEndSignature = "PK\x05\x06";
constexpr std::string_view kCentralSignature = "PK\x01\x02";
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

[[noreturn]] void Fail(const std::string& what) { throw DocumentError("ZIP archive: " + what); }

std::string EntryName(const ZipEntry& entry) {
  return "entry '" + detail::Printable(entry.name) + "'";
}

}  // namespace

ZipArchive::ZipArchive(std::string_view file) : file_(file) {
  // The end record is the last 22 bytes but for a comment of up to 64 KiB.
  if (file.size() < kEndSize) Fail("no end of central directory record");
  std::size_t end = file.size() - kEndSize;
  // The comment length is a 16-bit field, so the search goes back at most 65535 bytes. In a file
  // of 100022 bytes, end starts at 100000 and lowest is 34465.
  const std::size_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
  // The comment length must also lead exactly to the end of the file, so signature bytes inside a
  // comment are passed over unless their own length field fits too.
  while (file.substr(end, 4) != kEndSignature ||
         end + kEndSize + U16(file, end + 20) != file.size()) {
    if (end == lowest) Fail("no end of central directory record");
    --end;
  }
  const std::uint16_t disk = U16(file, end + 4);
  const std::uint16_t count = U16(file, end + 10);
  const std::uint32_t directory_size = U32(file, end + 12);
  const std::uint32_t directory_offset = U32(file, end + 16);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    Fail("ZIP64 archive, not read (no Office document needs one)");
  }
  if (disk != 0 || U16(file, end + 6) != 0 || U16(file, end + 8) != count) {
    Fail("archive split over several disks");
  }
  // The limit is the end record's position, not the file size, so the directory cannot overlap
  // that record.
  if (!Fits(directory_offset, directory_size, end)) {
    Fail("central directory at " + std::to_string(directory_offset) + " (" +
         std::to_string(directory_size) + " bytes) is outside the file");
  }
  const std::string_view dir = file.substr(directory_offset, directory_size);
  std::size_t at = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    // The count is only a claim, so each turn proves that a whole fixed part is there before any
    // field is read.
    if (!Fits(at, kCentralSize, dir.size()) || dir.substr(at, 4) != kCentralSignature) {
      Fail("central directory entry " + std::to_string(i) + " of " + std::to_string(count) +
           " is cut off or has no signature");
    }
    ZipEntry entry;
    entry.flags = U16(dir, at + 8);
    entry.method = U16(dir, at + 10);
    entry.crc = U32(dir, at + 16);
    entry.compressed_size = U32(dir, at + 20);
    entry.size = U32(dir, at + 24);
    const std::size_t name_size = U16(dir, at + 28);
    const std::size_t extra_size = U16(dir, at + 30);
    const std::size_t comment_size = U16(dir, at + 32);
    entry.local_offset = U32(dir, at + 42);
    if (!Fits(at + kCentralSize, name_size + extra_size + comment_size, dir.size())) {
      Fail("central directory entry " + std::to_string(i) + " runs past the directory");
    }
    entry.name = std::string(dir.substr(at + kCentralSize, name_size));
    if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
        entry.local_offset == 0xFFFFFFFF) {
      Fail(EntryName(entry) + " has ZIP64 sizes, not read (no Office document needs them)");
    }
    entries_.push_back(std::move(entry));
    // The three variable parts follow the fixed 46 bytes: an 8-byte name with no extra field or
    // comment moves on by 54.
    at += kCentralSize + name_size + extra_size + comment_size;
  }
}

std::string ZipArchive::Read(const ZipEntry& entry) const {
  const std::string name = EntryName(entry);
  if (entry.size > kMaxZipEntry) {
    Fail(name + " claims " + std::to_string(entry.size) + " bytes (at most " +
         std::to_string(kMaxZipEntry) + " are read)");
  }
  // Deflate gives at most 1032 bytes for each byte it reads: a claim beyond
  // that is a lie, and is refused before its buffer is made.
  constexpr std::uint64_t kMostInflated = 1032;
  // The 64-bit constant keeps the product from wrapping at 32 bits. With the slack of 1024, 10
  // compressed bytes may claim up to 11344.
  if (entry.method == 8 && entry.size > entry.compressed_size * kMostInflated + 1024) {
    Fail(name + " claims " + std::to_string(entry.size) + " bytes from " +
         std::to_string(entry.compressed_size) + " compressed bytes, more than deflate can give");
  }
  if ((entry.flags & 0x1) != 0) Fail(name + " is encrypted");
  if (entry.method != 0 && entry.method != 8) {
    Fail(name + " uses compression method " + std::to_string(entry.method) +
         " (only stored and deflate are read)");
  }
  const std::uint64_t local = entry.local_offset;
  if (!Fits(local, kLocalSize, file_.size()) || file_.substr(local, 4) != kZipSignature) {
    Fail(name + ": local header at " + std::to_string(local) +
         " is outside the file or has no signature");
  }
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // the data's start must be computed from these.
  const std::uint64_t data = local + kLocalSize + U16(file_, local + 26) + U16(file_, local + 28);
  if (!Fits(data, entry.compressed_size, file_.size())) {
    Fail(name + ": its " + std::to_string(entry.compressed_size) + " bytes at " +
         std::to_string(data) + " run past the end of the file");
  }
  const std::string_view in = file_.substr(data, entry.compressed_size);
  std::string out;
  if (entry.method == 0) {
    if (entry.compressed_size != entry.size) Fail(name + " is stored with two different sizes");
    out.assign(in);
  } else {
    out = detail::Inflate(in, entry.size, detail::DeflateFraming::kRaw, "ZIP archive: " + name);
  }
  // The checksum covers the unpacked bytes, so it checks stored and inflated entries alike.
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
  if (crc != entry.crc) Fail(name + ": CRC-32 does not match");
  return out;
}

}  // namespace glyphmill::documents
