// Writes the seed corpus of the document fuzz targets into DIR/NAME/: small
// valid documents, projects, dir streams and compressed texts made by the
// test writers.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glyphmill/documents/testing/writers.h"

namespace gdt = glyphmill::documents::testing;

namespace {

// Creates the target's directory when needed and replaces a file of the same name, so the corpus
// can be written again over an earlier one.
void Put(const std::filesystem::path& dir, const std::string& target, const std::string& name,
         const std::string& bytes) {
  std::filesystem::create_directories(dir / target);
  std::ofstream(dir / target / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::vector<gdt::TestModule> modules{
      {"NewMacros", gdt::TestModule::Kind::kProcedural,
       "Attribute VB_Name = \"NewMacros\"\r\nSub A()\r\n x = Chr(104) & Chr(105)\r\nEnd Sub\r\n"},
      {"ThisDocument", gdt::TestModule::Kind::kDocument,
       "Attribute VB_Name = \"ThisDocument\"\r\n"},
      {"UserForm1", gdt::TestModule::Kind::kForm, "Attribute VB_Name = \"UserForm1\"\r\n"}};
  const std::string bin = gdt::WriteCompoundFile(gdt::VbaProjectStreams("", modules)).bytes;
  auto doc_streams = gdt::VbaProjectStreams("Macros", modules);
  // 5000 bytes is over the 4096-byte cutoff, so this stream is chained through the FAT and not the
  // mini FAT. The broken chain below depends on that.
  doc_streams["WordDocument"] = std::string(5000, 'w');
  Put(dir, "compound_file", "vbaProject.bin", bin);
  Put(dir, "compound_file", "doc", gdt::WriteCompoundFile(doc_streams).bytes);
  // One stream on each side of the cutoff: 1 byte goes to the mini stream, 4100 bytes to regular
  // sectors.
  Put(dir, "compound_file", "plain",
      gdt::WriteCompoundFile({{"a", "x"}, {"s/b", std::string(4100, 'b')}}).bytes);
  Put(dir, "compound_file", "ppt",
      gdt::WriteCompoundFile({{"PowerPoint Document", gdt::PowerPointStream(bin)}}).bytes);
  // Damaged on purpose: a FAT chain sent into the FAT itself, a mini stream
  // cutoff of 0.
  gdt::WrittenCompoundFile looping = gdt::WriteCompoundFile(doc_streams);
  // FAT entries are 4 bytes, indexed by sector, so a stream starting at sector 10 gives fat_offset
  // + 52. The explicit length 4 below keeps the zero bytes, and replacing equal lengths moves
  // nothing else.
  const std::size_t word = looping.fat_offset + 4 * (looping.start.at("WordDocument") + 3);
  looping.bytes.replace(word, 4, std::string("\x01\x00\x00\x00", 4));
  Put(dir, "compound_file", "broken_chain", looping.bytes);
  std::string cutoff = bin;
  // The cutoff is a little-endian field at offset 56, and 4096 is stored as 00 10 00 00, so
  // clearing byte 57 makes it 0.
  cutoff[57] = 0;
  Put(dir, "compound_file", "cutoff0", cutoff);
  Put(dir, "zip_archive", "docm",
      gdt::WriteZip({{"[Content_Types].xml", "<Types/>"}, {"word/vbaProject.bin", bin}}));
  Put(dir, "zip_archive", "stored", gdt::WriteZip({{"a", "hello"}, {"b/c", ""}}, true));
  Put(dir, "vba_dir", "dir", gdt::VbaDirStream(modules, 1252));
  Put(dir, "vba_dir", "dir1251", gdt::VbaDirStream({modules[0]}, 1251));
  Put(dir, "vba_decompress", "module", gdt::CompressVba(modules[0].source));
  // 5009 bytes exceed the 4096 one chunk can hold, so this seed has a second chunk.
  Put(dir, "vba_decompress", "runs", gdt::CompressVba(std::string(5000, 'a') + "abcabcabc"));
  // The length is given because the text contains zero bytes. The literal is split after \x00
  // since the "a" that follows would be read as another hex digit.
  Put(dir, "vba_decompress", "example",
      std::string("\x01\x19\xB0\x00"
                  "abcdefgh\x00ijklmnop\x00qrstuv.",
                  29));
  return 0;
}
