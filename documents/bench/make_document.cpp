// make_document DIR MIB: writes DIR/bench.docm, DIR/bench.doc and their
// module alone, DIR/NewMacros.bas, of about MIB MiB of source.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench_module.h"
#include "glyphmill/documents/testing/writers.h"

int main(int argc, char** argv) {
  namespace gdt = glyphmill::documents::testing;
  if (argc != 3) return 2;
  const std::filesystem::path dir = argv[1];
  // The shift turns MiB into bytes: "2" gives 2097152. Text that is not a number parses as 0,
  // which leaves only the Attribute line.
  const std::string source =
      glyphmill::documents::bench::BenchModule(std::strtoul(argv[2], nullptr, 10) << 20);
  const std::vector<gdt::TestModule> modules{
      {"NewMacros", gdt::TestModule::Kind::kProcedural, source}};
  const std::string bin = gdt::WriteCompoundFile(gdt::VbaProjectStreams("", modules)).bytes;
  // DIR must already exist, as nothing here creates it. Binary mode keeps the bytes as built, and
  // each temporary stream is flushed and closed at the end of its statement.
  std::ofstream(dir / "bench.docm", std::ios::binary)
      << gdt::WriteZip({{"word/vbaProject.bin", bin}});
  std::ofstream(dir / "bench.doc", std::ios::binary)
      << gdt::WriteCompoundFile(gdt::VbaProjectStreams("Macros", modules)).bytes;
  std::ofstream(dir / "NewMacros.bas", std::ios::binary) << source;
  return 0;
}
