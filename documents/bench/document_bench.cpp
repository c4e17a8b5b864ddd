// Time per MB of documents: reading a .docm's VBA project (ZIP, compound
// file, decompression) and scanning the module it holds, against scanning
// that module's source alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_module.h"
#include "glyphmill/documents/document.h"
#include "glyphmill/documents/testing/writers.h"
#include "glyphmill/notations/scan.h"

namespace {

namespace gd = glyphmill::documents;
namespace gdt = glyphmill::documents::testing;

struct Fixture {
  std::string source;
  std::string docm;
};

// Built on the first call and shared by every benchmark. Each takes its reference before its timed
// loop, so writing the document stays out of the measured time.
const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    // 2 MiB, slightly exceeded: BenchModule checks the size only between procedures, so the last
    // one is finished whole.
    f.source = gd::bench::BenchModule(std::size_t{2} << 20);
    const std::vector<gdt::TestModule> modules{
        {"NewMacros", gdt::TestModule::Kind::kProcedural, f.source}};
    f.docm = gdt::WriteZip({{"word/vbaProject.bin",
                             gdt::WriteCompoundFile(gdt::VbaProjectStreams("", modules)).bytes}});
    return f;
  }();
  return fixture;
}

// Bytes are those of the document.
void BM_ReadDocument(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(gd::ReadDocumentMacros(f.docm));
  // The rate divides by the packed document's size, while BM_ScanModuleAlone divides by the
  // source's. Compare times per iteration across the two, not bytes per second; document_bytes
  // gives the size needed to convert.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.docm.size()));
  state.counters["document_bytes"] = static_cast<double>(f.docm.size());
}

void BM_ReadAndScanDocument(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    const gd::DocumentMacros macros = gd::ReadDocumentMacros(f.docm);
    // The indexes are unchecked and rely on the fixture holding one project with one module. Its
    // source must also stay within ReadDocumentMacros' limits, since a module that cannot be read
    // has an empty source and the scan would then measure nothing.
    benchmark::DoNotOptimize(
        glyphmill::notations::ScanText(macros.projects[0].project.modules[0].source, "m.bas"));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.docm.size()));
}

// Bytes are those of the module's source.
void BM_ScanModuleAlone(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(glyphmill::notations::ScanText(f.source, "m.bas"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.source.size()));
}

BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndScanDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanModuleAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
