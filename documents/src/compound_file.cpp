/*
 * Opens a compound file held in memory and serves its streams by path. The constructor works in a
 * fixed order: header, FAT, directory, mini stream with its mini FAT, then the tree of entries,
 * because the directory is reached through the FAT and the mini stream through the directory's
 * root entry. Find looks up an entry and Read turns it into bytes. Directory, mini stream and
 * stream data alike come out of Chain, which follows sector numbers through one of the two tables.
 * Broken structure throws DocumentError instead of giving partial data.
 */
#include "glyphmill/documents/compound_file.h"

#include <algorithm>
#include <cctype>

#include "bytes.h"
#include "glyphmill/documents/document_error.h"

namespace glyphmill::documents {

namespace {

using detail::Fits;
using detail::U16;
using detail::U32;
using detail::U64;

// Ends a sector chain, while kNoStream below marks a missing sibling or child link in the
// directory.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kMiniSector = 64;
// Streams below this size live in the mini stream: 4095 bytes are found through the mini FAT, 4096
// through the FAT.
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::size_t kEntrySize = 128;
// These slots start at header offset 76, and 76 + 109 * 4 = 512, the least file size the
// constructor accepts.
constexpr std::size_t kHeaderFatSlots = 109;

[[noreturn]] void Fail(const std::string& what) { throw DocumentError("compound file: " + what); }

std::string Sector(std::uint32_t index) { return "sector " + std::to_string(index); }

// Folds case for ASCII only. Bytes from 0x80 up are parts of UTF-8 sequences and must match
// exactly, so they are kept away from std::tolower and its locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
  }
  return true;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view file) : file_(file) {
  // The 512-byte minimum also covers the fixed-offset header reads below.
  if (file.size() < 512 || file.substr(0, 8) != kCompoundFileSignature) {
    Fail("no compound file header");
  }
  if (U16(file, 28) != 0xFFFE) Fail("byte order mark is not FFFE");
  const std::uint16_t shift = U16(file, 30);
  // Checked before the shift below, so the sector size can only become 512 or 4096.
  if (shift != 9 && shift != 12)
    Fail("sector size 2^" + std::to_string(shift) + " is not 512 or 4096");
  sector_size_ = std::size_t{1} << shift;
  // Chain and Read use the constants kMiniSector and kMiniCutoff, so a header stating other values
  // is refused here rather than misread later.
  if (U16(file, 32) != 6)
    Fail("mini sector size 2^" + std::to_string(U16(file, 32)) + " is not 64");
  const std::uint32_t cutoff = U32(file, 56);
  if (cutoff != kMiniCutoff) {
    Fail("mini stream cutoff " + std::to_string(cutoff) + " is not 4096");
  }
  const std::uint32_t fat_sectors = U32(file, 44);
  const std::uint32_t first_dir = U32(file, 48);
  const std::uint32_t first_mini_fat = U32(file, 60);
  const std::uint32_t mini_fat_sectors = U32(file, 64);
  std::uint32_t difat = U32(file, 68);
  const std::uint32_t difat_sectors = U32(file, 72);
  // Sectors the file holds after its header (the last may be cut short).
  const std::uint64_t sectors = (file.size() + sector_size_ - 1) / sector_size_ - 1;
  // A 1300-byte file with 512-byte sectors holds (1300 + 511) / 512 - 1 = 2 sectors, so a claim of
  // 3 stops here. This ties the size of fat_list, and of the fat_ table reserved from it, to the
  // real file size.
  if (fat_sectors > sectors) {
    Fail("header claims " + std::to_string(fat_sectors) + " FAT sectors, the file holds " +
         std::to_string(sectors) + " sectors");
  }
  const std::size_t per_sector = sector_size_ / 4;

  // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fat_list;
  for (std::size_t i = 0; i < kHeaderFatSlots && fat_list.size() < fat_sectors; ++i) {
    fat_list.push_back(U32(file, 76 + 4 * i));
  }
  std::vector<bool> seen_difat;
  for (std::uint32_t n = 0; fat_list.size() < fat_sectors; ++n) {
    // The range test also guards the index into seen_difat below.
    if (n >= difat_sectors || difat >= sectors) {
      Fail(
          "DIFAT ends after " + std::to_string(fat_list.size()) + " of " +
          std::to_string(fat_sectors) + " FAT sectors" +
          (difat < kEndOfChain && difat >= sectors ? " (" + Sector(difat) + " past the end)" : ""));
    }
    if (seen_difat.empty()) seen_difat.resize(sectors);
    if (seen_difat[difat]) Fail("DIFAT chain loops at " + Sector(difat));
    seen_difat[difat] = true;
    const std::uint64_t at = (std::uint64_t{difat} + 1) * sector_size_;
    // A sector number in range is not enough, since the file's last sector may be short and a
    // table sector is read whole.
    if (!Fits(at, sector_size_, file.size())) Fail("DIFAT " + Sector(difat) + " cut off");
    // The last slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors, not 128.
    for (std::size_t i = 0; i + 1 < per_sector && fat_list.size() < fat_sectors; ++i) {
      fat_list.push_back(U32(file, at + 4 * i));
    }
    difat = U32(file, at + sector_size_ - 4);
  }
  fat_.reserve(fat_list.size() * per_sector);
  for (const std::uint32_t s : fat_list) {
    const std::uint64_t at = (std::uint64_t{s} + 1) * sector_size_;
    if (s >= sectors || !Fits(at, sector_size_, file.size())) {
      Fail("FAT " + Sector(s) + " is past the end of the file");
    }
    // After this, fat_[n] holds the number of the sector that follows sector n in its chain.
    for (std::size_t i = 0; i < per_sector; ++i) fat_.push_back(U32(file, at + 4 * i));
  }

  // The directory: a chain of 128-byte entries with no size of its own.
  const std::string dir = ReadRegular(first_dir, UINT64_MAX, "the directory");
  const std::size_t count = dir.size() / kEntrySize;
  // A directory chain that ends at once gives no entries, so the count is tested before byte 66,
  // the entry's type, is read.
  if (count == 0 || dir[66] != 5) Fail("the directory's first entry is not the root");
  nodes_.resize(count);
  struct Raw {
    std::string name;
    std::uint8_t type = 0;
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  };
  std::vector<Raw> raw(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view e = std::string_view(dir).substr(i * kEntrySize, kEntrySize);
    Raw& r = raw[i];
    r.type = static_cast<std::uint8_t>(e[66]);
    // An unused entry keeps type 0 and its default links; a tree link that points to it is refused
    // below.
    if (r.type == 0) continue;
    const std::uint16_t name_bytes = U16(e, 64);
    // The name field is 64 bytes of UTF-16, so a longer or odd length cannot be right. A length of
    // 10 gives 8 bytes of text, or 4 code units.
    if (name_bytes > 64 || name_bytes % 2 != 0) {
      Fail("directory entry " + std::to_string(i) + " has a name of " + std::to_string(name_bytes) +
           " bytes");
    }
    // The stated length counts the terminating NUL.
    r.name = detail::Utf16ToUtf8(e.substr(0, name_bytes >= 2 ? name_bytes - 2u : 0u));
    r.left = U32(e, 68);
    r.right = U32(e, 72);
    r.child = U32(e, 76);
    nodes_[i].start = U32(e, 116);
    nodes_[i].size = U64(e, 120);
    // Version 3 files keep only the low half; the high half may be junk.
    if (sector_size_ == 512) nodes_[i].size &= 0xFFFFFFFFu;
  }

  // The mini stream lives in regular sectors from the root's start.
  const std::uint64_t mini_size = nodes_[0].size;
  if (mini_size > file.size()) {
    Fail("mini stream of " + std::to_string(mini_size) + " bytes in a file of " +
         std::to_string(file.size()));
  }
  // With no mini stream, mini_fat_ stays empty and reading a non-empty small stream fails in
  // Chain.
  if (mini_size > 0) {
    mini_stream_ = ReadRegular(nodes_[0].start, mini_size, "the mini stream");
    if (mini_fat_sectors > sectors)
      Fail("header claims " + std::to_string(mini_fat_sectors) + " mini FAT sectors");
    const std::string mini_fat =
        ReadRegular(first_mini_fat, std::uint64_t{mini_fat_sectors} * sector_size_, "the mini FAT");
    for (std::size_t i = 0; i + 4 <= mini_fat.size(); i += 4) mini_fat_.push_back(U32(mini_fat, i));
  }

  // The tree: each storage's children are a binary tree of siblings. Every
  // entry is met once at most, so a loop or a shared entry is refused.
  std::vector<bool> met(count, false);
  // The root counts as met from the start, so a link back to entry 0 is reported as a loop.
  met[0] = true;
  struct Pending {
    std::uint32_t id;
    std::string parent;
  };
  std::vector<Pending> storages{{0, ""}};
  // The list grows while it is walked: each storage found below is appended and gets its own turn
  // later.
  for (std::size_t s = 0; s < storages.size(); ++s) {
    // A copy, because the push_back below may reallocate `storages` and leave a reference
    // dangling.
    const Pending storage = storages[s];
    // An explicit stack keeps a long, lopsided sibling tree from using up the call stack.
    std::vector<std::uint32_t> stack;
    if (raw[storage.id].child != kNoStream) stack.push_back(raw[storage.id].child);
    std::vector<CompoundEntry> children;
    while (!stack.empty()) {
      const std::uint32_t id = stack.back();
      stack.pop_back();
      if (id >= count) {
        Fail("directory entry " + std::to_string(id) + " is past the directory's " +
             std::to_string(count) + " entries");
      }
      if (met[id]) Fail("directory tree loops at entry " + std::to_string(id));
      met[id] = true;
      const Raw& r = raw[id];
      if (r.type != 1 && r.type != 2) {
        Fail("directory entry " + std::to_string(id) + " of type " + std::to_string(r.type) +
             " in the tree");
      }
      if (r.left != kNoStream) stack.push_back(r.left);
      if (r.right != kNoStream) stack.push_back(r.right);
      CompoundEntry entry;
      // The root's name is left out: its child "Macros" has the path "Macros", and a child "VBA"
      // of that has "Macros/VBA".
      entry.path = storage.parent.empty() ? r.name : storage.parent + "/" + r.name;
      entry.storage = r.type == 1;
      entry.size = entry.storage ? 0 : nodes_[id].size;
      entry.id = id;
      if (entry.storage) storages.push_back({id, entry.path});
      children.push_back(std::move(entry));
    }
    // Sorting by entry number makes the order of siblings independent of the shape of their tree.
    std::sort(children.begin(), children.end(),
              [](const CompoundEntry& a, const CompoundEntry& b) { return a.id < b.id; });
    for (CompoundEntry& child : children) entries_.push_back(std::move(child));
  }
}

// Scans in entry order and returns the first match, or null. The pointer leads into entries_, so
// it must not outlive this object.
const CompoundEntry* CompoundFile::Find(std::string_view path) const {
  for (const CompoundEntry& entry : entries_) {
    if (SameName(entry.path, path)) return &entry;
  }
  return nullptr;
}

// Start and size come from nodes_ through the entry's id, so the entry has to be one that this
// same file produced.
std::string CompoundFile::Read(const CompoundEntry& stream) const {
  const std::string what = "stream '" + detail::Printable(stream.path) + "'";
  if (stream.storage) Fail(what + " is a storage");
  const Node& node = nodes_.at(stream.id);
  if (node.size < kMiniCutoff) return Chain(node.start, node.size, true, what);
  return ReadRegular(node.start, node.size, what);
}

std::string CompoundFile::ReadRegular(std::uint32_t start, std::uint64_t size,
                                      const std::string& what) const {
  // UINT64_MAX stands for an unknown length and skips this bound; a stated size is held to the
  // file's size before any sector is read.
  if (size != UINT64_MAX && size > file_.size()) {
    Fail(what + " claims " + std::to_string(size) + " bytes in a file of " +
         std::to_string(file_.size()));
  }
  return Chain(start, size, false, what);
}

// Follows a chain from `start` for `size` bytes (UINT64_MAX: to its end),
// in regular or mini sectors.
std::string CompoundFile::Chain(std::uint32_t start, std::uint64_t size, bool mini,
                                const std::string& what) const {
  const std::vector<std::uint32_t>& fat = mini ? mini_fat_ : fat_;
  const std::size_t unit = mini ? kMiniSector : sector_size_;
  const std::string_view space = mini ? std::string_view(mini_stream_) : file_;
  const char* const kind = mini ? "mini sector " : "sector ";
  std::string out;
  // An empty stream returns before its start sector is looked at, so that number may be anything.
  if (size == 0) return out;
  // Besides catching loops, this bounds a read of unknown length to one visit per table entry.
  std::vector<bool> seen(fat.size(), false);
  std::uint32_t sector = start;
  while (size == UINT64_MAX || out.size() < size) {
    // Tested before the range check below, which would otherwise report the end marker as a sector
    // past the table.
    if (sector == kEndOfChain) {
      if (size == UINT64_MAX) break;
      Fail(what + " ends after " + std::to_string(out.size()) + " of its " + std::to_string(size) +
           " bytes");
    }
    if (sector >= fat.size()) {
      Fail(what + ": " + kind + std::to_string(sector) + " is past the end of the " +
           (mini ? "mini FAT" : "FAT"));
    }
    if (seen[sector]) Fail("FAT chain of " + what + " loops at " + kind + std::to_string(sector));
    seen[sector] = true;
    // Regular sectors come after the header's own sector.
    const std::uint64_t at = (std::uint64_t{sector} + (mini ? 0 : 1)) * unit;
    // The last piece is clipped: 1000 bytes in 512-byte sectors are read as 512 and then 488. A
    // short final sector in the file is therefore enough if it covers what the stream needs.
    const std::uint64_t want =
        size == UINT64_MAX ? unit : std::min<std::uint64_t>(unit, size - out.size());
    if (!Fits(at, want, space.size())) {
      Fail(what + ": " + kind + std::to_string(sector) + " is past the end of the " +
           (mini ? "mini stream" : "file"));
    }
    out.append(space.substr(at, want));
    // Once `size` bytes are gathered the loop stops without looking at this link, so a sized
    // stream need not finish on the end marker.
    sector = fat[sector];
  }
  return out;
}

}  // namespace glyphmill::documents
