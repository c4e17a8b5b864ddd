/*
 * Builds the container formats in memory by appending fields in file order and padding with
 * resize. VbaProjectStreams puts the output of VbaDirStream and CompressVba into a map of paths to
 * bytes, which is the form WriteCompoundFile takes; the file that one returns can be wrapped by
 * PowerPointStream. WriteZip stands apart and shares only the little-endian helpers. The functions
 * keep no state between calls, but several lengths and offsets are worked out in two places that
 * must agree.
 */
#include "glyphmill/documents/testing/writers.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace glyphmill::documents::testing {

namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the lower 16 are dropped without notice,
// so callers must pass values that fit.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Widens each byte to one code unit, which is right for ASCII but not for other code pages. No
// terminator is added; a caller that needs one appends it.
std::string Utf16(std::string_view ascii) {
  std::string out;
  for (const char c : ascii) Put16(out, static_cast<unsigned char>(c));
  return out;
}

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
// Also used in directory entries, where it means that there is no sibling or child.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;

}  // namespace

// The output is a signature byte and then one chunk for each 4096 input bytes, each with a 2-byte
// header. Matches never reach back into an earlier chunk. Empty input gives the signature byte
// alone.
std::string CompressVba(std::string_view data) {
  std::string out = "\x01";
  for (std::size_t chunk = 0; chunk < data.size() || (chunk == 0 && data.empty()); chunk += 4096) {
    if (data.empty()) break;
    const std::string_view in = data.substr(chunk, 4096);
    std::string body;
    std::size_t at = 0;
    while (at < in.size()) {
      // The flag byte comes before its group of up to eight tokens but is known only after them,
      // so its place is reserved here and filled in below. A set bit n says that token n is a
      // copy, a clear one that it is a literal byte.
      const std::size_t flag_at = body.size();
      body += '\0';
      unsigned char flags = 0;
      for (unsigned token = 0; token < 8 && at < in.size(); ++token) {
        // How a copy token's 16 bits are split depends on the position in the chunk: the offset
        // gets the fewest bits, at least 4, that can reach back to the chunk's start. At position
        // 100 that is 7 bits, which leaves 9 for the length and a longest match of 511 + 3 = 514.
        // A reader derives the same split, so both sides must count alike.
        unsigned bits = 4;
        while ((std::size_t{1} << bits) < at) ++bits;
        const std::size_t max_length = (0xFFFFu >> bits) + 3u;
        std::size_t best = 0, best_offset = 0;
        // A short window keeps the writer fast enough for benchmark documents.
        for (std::size_t from = at > 1024 ? at - 1024 : 0; from < at; ++from) {
          // The match may run on past the current position into the bytes it is itself producing,
          // as a reader copies byte by byte. "aaaaaaaa" becomes one literal and a copy of length 7
          // at offset 1.
          std::size_t n = 0;
          while (n < max_length && at + n < in.size() && in[from + n] == in[at + n]) ++n;
          if (n > best) {
            best = n;
            best_offset = at - from;
          }
        }
        // A copy token takes two bytes, so shorter matches stay literals; the stored length is
        // also biased by 3 and could not express them.
        if (best >= 3) {
          flags = static_cast<unsigned char>(flags | (1u << token));
          // Offset goes in the high bits less 1, length in the low bits less 3. At position 20 the
          // offset has 5 bits, so offset 5 and length 6 give (4 << 11) | 3 = 0x2003.
          Put16(body, static_cast<std::uint32_t>(((best_offset - 1) << (16 - bits)) | (best - 3)));
          at += best;
        } else {
          body += in[at++];
        }
      }
      body[flag_at] = static_cast<char>(flags);
    }
    if (body.size() > 4096 || (in.size() == 4096 && body.size() >= 4096)) {
      // Kept as it is: only a full chunk may be, so pad the last one.
      Put16(out, 0x3FFF);
      std::string raw(in);
      raw.resize(4096, '\0');
      // A raw chunk stands for 4096 bytes, so the padding of a shorter one would turn into data.
      // Only a last chunk of at least 3641 bytes with few repeats can get here, as each eight
      // literals cost one flag byte.
      if (in.size() != 4096) throw std::logic_error("CompressVba: short incompressible chunk");
      out += raw;
    } else {
      // The top bits mark a compressed chunk, and the low 12 hold the chunk's size, header
      // included, less 3. A body of 10 bytes gives 0xB009; one of 4096 gives 0xBFFF, the largest
      // that fits.
      Put16(out, static_cast<std::uint32_t>(0xB000 | (body.size() + 2 - 3)));
      out += body;
    }
  }
  return out;
}

// Works in two passes: first every stream and table gets its sector numbers, then the bytes are
// appended. The file is the header, FAT, directory, mini FAT, mini stream and large streams, and
// the order of the place calls must match the order of the appends. No path may be both a stream
// and the storage of another path.
WrittenCompoundFile WriteCompoundFile(const std::map<std::string, std::string>& streams) {
  // The tree: every path's storages, then the streams.
  struct Node {
    std::string name;
    bool storage = true;
    std::string data;
    // Indexes rather than pointers, because nodes grows while the tree is built and may move its
    // elements.
    std::vector<std::size_t> children;
    // A mini sector number for streams under 4096 bytes, a regular sector number for larger ones,
    // and kEnd for empty streams.
    std::uint32_t start = kEnd;
  };
  std::vector<Node> nodes(1);
  nodes[0].name = "Root Entry";
  std::map<std::string, std::size_t> by_path{{"", 0}};
  for (const auto& [path, data] : streams) {
    std::size_t parent = 0;
    std::string sofar;
    std::size_t at = 0;
    // Makes one node for each path prefix not seen before: "Macros/VBA/dir" gives "Macros",
    // "Macros/VBA" and the stream itself, and a later "Macros/PROJECT" reuses the first.
    while (true) {
      const std::size_t slash = path.find('/', at);
      const std::string name =
          path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
      sofar += (sofar.empty() ? "" : "/") + name;
      auto found = by_path.find(sofar);
      if (found == by_path.end()) {
        nodes.push_back({name, slash != std::string::npos, {}, {}, kEnd});
        found = by_path.emplace(sofar, nodes.size() - 1).first;
        nodes[parent].children.push_back(found->second);
      }
      parent = found->second;
      if (slash == std::string::npos) break;
      at = slash + 1;
    }
    nodes[parent].storage = false;
    nodes[parent].data = data;
  }

  // The mini stream: streams under 4096 bytes, in 64-byte sectors.
  std::string mini;
  std::vector<std::uint32_t> mini_fat;
  for (Node& node : nodes) {
    if (node.storage || node.data.empty() || node.data.size() >= 4096) continue;
    // The division is exact because the mini stream is padded to 64 bytes after each stream. A
    // first stream of 300 bytes takes mini sectors 0 to 4, so the next starts at 5.
    node.start = static_cast<std::uint32_t>(mini.size() / 64);
    const std::size_t count = (node.data.size() + 63) / 64;
    for (std::size_t i = 0; i < count; ++i) {
      mini_fat.push_back(i + 1 < count ? node.start + static_cast<std::uint32_t>(i) + 1 : kEnd);
    }
    mini += node.data;
    mini.resize(count * 64 + node.start * 64, '\0');
  }
  std::string mini_fat_bytes;
  for (const std::uint32_t v : mini_fat) Put32(mini_fat_bytes, v);
  // Padding with 0xFF makes the unused entries read as kFree.
  mini_fat_bytes.resize((mini_fat_bytes.size() + 511) / 512 * 512, '\xFF');

  std::string directory;
  const auto sectors_of = [](std::size_t size) { return (size + 511) / 512; };
  const std::size_t dir_sectors = sectors_of(nodes.size() * 128);
  // Regular sectors: FAT, directory, mini FAT, mini stream, big streams.
  std::vector<std::pair<std::string*, std::size_t>> regular;  // data, sectors
  std::size_t body_sectors =
      dir_sectors + sectors_of(mini_fat_bytes.size()) + sectors_of(mini.size());
  for (Node& node : nodes) {
    if (!node.storage && node.data.size() >= 4096) body_sectors += sectors_of(node.data.size());
  }
  // The FAT also has to describe its own sectors, so its size depends on itself and is found by
  // trying. 127 other sectors fit with one FAT sector (1 + 127 = 128); 128 of them need two.
  std::size_t fat_sectors = 1;
  while (fat_sectors * 128 < fat_sectors + body_sectors) ++fat_sectors;
  if (fat_sectors > 109)
    throw std::logic_error("WriteCompoundFile: too big for a header-only DIFAT");

  std::vector<std::uint32_t> fat(fat_sectors * 128, kFree);
  for (std::size_t i = 0; i < fat_sectors; ++i) fat[i] = kFatMark;
  std::uint32_t next = static_cast<std::uint32_t>(fat_sectors);
  // Hands out the next consecutive sectors and chains them in the FAT. With next at 5, a size of
  // 1000 sets fat[5] to 6 and fat[6] to kEnd, and returns 5. A size of 0 takes no sector and
  // returns kEnd.
  const auto place = [&](std::size_t size) {
    const std::uint32_t first = next;
    const std::size_t count = sectors_of(size);
    for (std::size_t i = 0; i < count; ++i) {
      fat[next] = i + 1 < count ? next + 1 : kEnd;
      ++next;
    }
    return count == 0 ? kEnd : first;
  };
  const std::uint32_t dir_start = place(nodes.size() * 128);
  const std::uint32_t mini_fat_start = place(mini_fat_bytes.size());
  const std::uint32_t mini_start = place(mini.size());
  // The root entry's start and size fields describe the mini stream, which is why root differs
  // from other storages below.
  nodes[0].start = mini_start;
  nodes[0].data.clear();
  for (Node& node : nodes) {
    if (!node.storage && node.data.size() >= 4096) node.start = place(node.data.size());
  }

  // Directory entries: each storage's children chained through their right
  // siblings, which every reader walks as a (degenerate) tree.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    // The name field is 64 bytes with its terminator, so names may have at most 31 characters. The
    // length that follows counts the terminator: "Root Entry" gives 22.
    std::string e = Utf16(node.name);
    Put16(e, 0);
    const std::size_t name_bytes = e.size();
    e.resize(64, '\0');
    Put16(e, static_cast<std::uint32_t>(name_bytes));
    e += static_cast<char>(i == 0 ? 5 : node.storage ? 1 : 2);
    e += '\x01';  // black
    std::uint32_t right = kFree;
    // A node is in at most one child list, so at most one parent sets this. The last child keeps
    // kFree, which ends the chain.
    for (const Node& parent : nodes) {
      const auto it = std::find(parent.children.begin(), parent.children.end(), i);
      if (it != parent.children.end() && it + 1 != parent.children.end()) {
        right = static_cast<std::uint32_t>(*(it + 1));
      }
    }
    Put32(e, kFree);
    Put32(e, right);
    Put32(e, node.children.empty() ? kFree : static_cast<std::uint32_t>(node.children.front()));
    // Leaves zeros up to the start sector at offset 116, which the size follows at 120. Each entry
    // must come to exactly 128 bytes, as readers find entries by index.
    e.resize(116, '\0');
    const std::uint64_t size = i == 0 ? mini.size() : node.data.size();
    Put32(e, node.storage && i != 0 ? 0 : node.start);
    Put32(e, static_cast<std::uint32_t>(size));
    Put32(e, 0);
    directory += e;
  }
  directory.resize(dir_sectors * 512, '\0');

  std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header.resize(24, '\0');
  Put16(header, 0x3E);
  Put16(header, 3);
  Put16(header, 0xFFFE);
  Put16(header, 9);
  Put16(header, 6);
  // Zeros up to offset 44, where the FAT sector count belongs. Tests damage header fields by fixed
  // offsets, so these positions must hold.
  header.resize(44, '\0');
  Put32(header, static_cast<std::uint32_t>(fat_sectors));
  Put32(header, dir_start);
  Put32(header, 0);
  Put32(header, 4096);
  Put32(header, mini_fat_bytes.empty() ? kEnd : mini_fat_start);
  Put32(header, static_cast<std::uint32_t>(sectors_of(mini_fat_bytes.size())));
  Put32(header, kEnd);
  Put32(header, 0);
  // These 109 slots fill the header from offset 76 to exactly 512 bytes, which puts sector n at
  // 512 * (n + 1).
  for (std::size_t i = 0; i < 109; ++i)
    Put32(header, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFree);

  WrittenCompoundFile out;
  out.bytes = header;
  out.fat_offset = out.bytes.size();
  for (const std::uint32_t v : fat) Put32(out.bytes, v);
  out.directory_offset = out.bytes.size();
  out.bytes += directory;
  const auto append = [&](const std::string& data) {
    out.bytes += data;
    out.bytes.resize((out.bytes.size() + 511) / 512 * 512, '\0');
  };
  append(mini_fat_bytes);
  append(mini);
  // The same order and condition as the loop that placed the large streams; otherwise their start
  // sectors would point at other data.
  for (const Node& node : nodes) {
    if (!node.storage && node.data.size() >= 4096) append(node.data);
  }
  for (const auto& [path, index] : by_path) {
    if (index != 0 && !nodes[index].storage) out.start[path] = nodes[index].start;
  }
  return out;
}

// Writes the project's properties, one reference and then the modules as records: a 16-bit id, a
// 32-bit length and the data. Module records follow the order of `modules`.
std::string VbaDirStream(const std::vector<TestModule>& modules, std::uint16_t code_page) {
  std::string d;
  const auto record = [&](std::uint32_t id, std::string_view data) {
    Put16(d, id);
    Put32(d, static_cast<std::uint32_t>(data.size()));
    d += data;
  };
  const auto u32 = [](std::uint32_t v) {
    std::string s;
    Put32(s, v);
    return s;
  };
  const auto u16 = [](std::uint32_t v) {
    std::string s;
    Put16(s, v);
    return s;
  };
  record(0x0001, u32(1));
  record(0x004A, u32(3));
  record(0x0002, u32(0x409));
  record(0x0014, u32(0x409));
  record(0x0003, u16(code_page));
  record(0x0004, "Project");
  record(0x0005, "");
  record(0x0040, "");
  record(0x0006, "");
  record(0x003D, "");
  record(0x0007, u32(0));
  record(0x0008, u32(0));
  Put16(d, 0x0009);  // the version: its length says 4, 6 bytes follow
  Put32(d, 4);
  Put32(d, 0x5B2B7C1F);
  Put16(d, 0x0006);
  record(0x000C, "");
  record(0x003C, "");
  // One reference, as the editor writes for stdole.
  record(0x0016, "stdole");
  record(0x003E, Utf16("stdole"));
  const std::string libid =
      "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#C:\\Windows\\System32\\stdole2.tlb#OLE "
      "Automation";
  // The library id carries its own length inside the record, besides the record's length around
  // it.
  record(0x000D, u32(static_cast<std::uint32_t>(libid.size())) + libid + u32(0) + u16(0));
  record(0x000F, u16(static_cast<std::uint32_t>(modules.size())));
  record(0x0013, u16(0xFFFF));
  for (const TestModule& m : modules) {
    record(0x0019, m.name);
    record(0x0047, Utf16(m.name));
    // VbaProjectStreams falls back to the module's name in the same way; the two must agree, or
    // this would name a stream that does not exist.
    const std::string& stream = m.stream.empty() ? m.name : m.stream;
    record(0x001A, stream);
    record(0x0032, Utf16(stream));
    record(0x001C, "");
    record(0x0048, "");
    // The offset of the compressed source in the module's stream. It must equal the length of the
    // cache that VbaProjectStreams puts in front: 9 for a module named "Mod1".
    record(0x0031, u32(static_cast<std::uint32_t>(m.name.size() + 5)));
    record(0x001E, u32(0));
    record(0x002C, u16(0xFFFF));
    record(m.kind == TestModule::Kind::kProcedural ? 0x0021 : 0x0022, "");
    record(0x002B, "");
  }
  record(0x0010, "");
  return d;
}

std::map<std::string, std::string> VbaProjectStreams(const std::string& storage,
                                                     const std::vector<TestModule>& modules,
                                                     std::uint16_t code_page) {
  const std::string prefix = storage.empty() ? "" : storage + "/";
  std::map<std::string, std::string> streams;
  streams[prefix + "VBA/dir"] = CompressVba(VbaDirStream(modules, code_page));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  streams[prefix + "VBA/_VBA_PROJECT"] = std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7);
  std::string project = "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\n";
  for (const TestModule& m : modules) {
    // The cache before the source: as many bytes as MODULEOFFSET says.
    std::string cache(m.name.size() + 5, '\xA5');
    streams[prefix + "VBA/" + (m.stream.empty() ? m.name : m.stream)] =
        cache + CompressVba(m.source);
    // The dir stream only tells procedural modules from the rest, so the finer kinds are told
    // apart by these keywords in PROJECT.
    switch (m.kind) {
      case TestModule::Kind::kProcedural:
        project += "Module=" + m.name + "\r\n";
        break;
      case TestModule::Kind::kDocument:
        project += "Document=" + m.name + "/&H00000000\r\n";
        break;
      case TestModule::Kind::kClass:
        project += "Class=" + m.name + "\r\n";
        break;
      case TestModule::Kind::kForm:
        project += "BaseClass=" + m.name + "\r\n";
        break;
    }
  }
  project += "Name=\"Project\"\r\nHelpContextID=\"0\"\r\nVersionCompatible32=\"393222000\"\r\n";
  streams[prefix + "PROJECT"] = project;
  return streams;
}

std::string PowerPointStream(const std::string& storage, bool compressed) {
  std::string atom;
  if (compressed) {
    // compressBound gives the worst case; compress2 then sets size to the bytes really written,
    // and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(storage.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(storage.data()), static_cast<uLong>(storage.size()),
              6);
    packed.resize(size);
    Put16(atom, 0x0010);  // version 0, instance 1
    Put16(atom, 0x1011);
    // The record's length counts the 4-byte unpacked size in front of the zlib data as well. The
    // uncompressed form below has no such field.
    Put32(atom, static_cast<std::uint32_t>(packed.size() + 4));
    Put32(atom, static_cast<std::uint32_t>(storage.size()));
    atom += packed;
  } else {
    Put16(atom, 0x0000);
    Put16(atom, 0x1011);
    Put32(atom, static_cast<std::uint32_t>(storage.size()));
    atom += storage;
  }
  // A document container holding an unrelated atom, then the storage.
  std::string body;
  Put16(body, 0x0001);
  Put16(body, 0x03E9);
  Put32(body, 4);
  Put32(body, 0);
  body += atom;
  std::string stream;
  Put16(stream, 0x000F);
  Put16(stream, 0x03E8);
  // The container's length covers both children: 12 bytes of the first atom with its header, and
  // the whole storage record.
  Put32(stream, static_cast<std::uint32_t>(body.size()));
  return stream + body;
}

// Local headers and data go straight to the output while the central directory grows beside it, to
// be appended at the end. An entry's offset is therefore taken before its local header is written.
std::string WriteZip(const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
  std::string out;
  std::string central;
  for (const auto& entry : entries) {
    const std::string& name = entry.first;
    const std::string& data = entry.second;
    std::string body = data;
    if (!stored) {
      z_stream z{};
      // Negative window bits give raw deflate without the zlib header and trailer, as ZIP
      // requires.
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      // With room for the worst case, the single deflate call with Z_FINISH can complete the
      // stream.
      body.resize(deflateBound(&z, static_cast<uLong>(data.size())));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      z.avail_in = static_cast<uInt>(data.size());
      z.next_out = reinterpret_cast<Bytef*>(body.data());
      z.avail_out = static_cast<uInt>(body.size());
      deflate(&z, Z_FINISH);
      body.resize(z.total_out);
      deflateEnd(&z);
    }
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto offset = static_cast<std::uint32_t>(out.size());
    // These 26 bytes are the same in both headers. Only the central one has a version field in
    // front, and there the comment length, disk, attributes and offset follow.
    const auto common = [&](std::string& h) {
      Put16(h, 20);
      Put16(h, 0);
      Put16(h, stored ? 0 : 8);
      Put16(h, 0);
      Put16(h, 0x21);
      Put32(h, crc);
      Put32(h, static_cast<std::uint32_t>(body.size()));
      Put32(h, static_cast<std::uint32_t>(data.size()));
      Put16(h, static_cast<std::uint32_t>(name.size()));
      Put16(h, 0);
    };
    out += "PK\x03\x04";
    common(out);
    out += name;
    out += body;
    central += "PK\x01\x02";
    Put16(central, 20);
    common(central);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += name;
  }
  // Must be read before the directory is appended, since it is the directory's own start.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  out += "PK\x05\x06";
  Put16(out, 0);
  Put16(out, 0);
  // The counts are 16-bit, and ZipArchive takes 0xFFFF as a ZIP64 mark, so at most 65534 entries
  // can be read back.
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, directory_offset);
  Put16(out, 0);
  return out;
}

}  // namespace glyphmill::documents::testing
