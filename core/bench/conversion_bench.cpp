// Throughput of the conversions next to memcpy of the same notation, the
// physical limit they are measured against. Sizes are those of the text; the
// notation of N random bytes is about 4.57 N bytes long.
//
// glyphmill_bench --dump-data=DIR [--dump-size=N] writes the benchmark inputs
// of size N (random.bin, notation.txt, hostile.txt, prose.txt) for
// whole-process tools.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench_data.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/decode_fields.h"
#include "glyphmill/encode_text.h"

namespace glyphmill::bench {
namespace {

constexpr std::size_t kStreamChunk = 256 * 1024;

// Inputs are built once per size and kept for the whole run.
const std::string& Cached(std::map<std::size_t, std::string>& cache, std::size_t size,
                          std::string (*make)(std::size_t)) {
  auto it = cache.find(size);
  if (it == cache.end()) it = cache.emplace(size, make(size)).first;
  return it->second;
}

const std::string& Text(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  return Cached(cache, size, RandomBytes);
}

const std::string& Notation(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  return Cached(cache, size, NotationOfRandomBytes);
}

const std::string& ProseNotation(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  return Cached(cache, size, NotationOfProse);
}

std::string HostileOfNotationSize(std::size_t size) {
  return HostileNotation(Notation(size).size());
}

const std::string& Hostile(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  return Cached(cache, size, HostileOfNotationSize);
}

std::size_t SizeArg(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The whole text in one call; the result is a fresh allocation every time.
void BM_EncodeText(benchmark::State& state) {
  const std::string& text = Text(SizeArg(state));
  for (auto _ : state) {
    std::string notation = EncodeText(text);
    benchmark::DoNotOptimize(notation.data());
  }
  SetBytes(state, text.size());
}

// The streaming encoder into memory written before, as the command-line
// filter encodes: nothing is filled ahead of the codes.
void BM_EncodeTouched(benchmark::State& state) {
  const std::string& text = Text(SizeArg(state));
  const std::size_t capacity = TextEncoder::MaxOutput(text.size());
  const auto out = std::make_unique<char[]>(capacity);  // value-initialised: touched
  std::size_t written = 0;
  for (auto _ : state) {
    TextEncoder encoder;
    char* end = encoder.Feed(text, out.get());
    end = encoder.Finish(end);
    written = static_cast<std::size_t>(end - out.get());
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  if (written != EncodedLength(text)) state.SkipWithError("wrong length");
  SetBytes(state, text.size());
}

// The same into a std::string that keeps its capacity: the string fills each
// slice with zeros before the codes overwrite it.
void BM_EncodeTouchedString(benchmark::State& state) {
  const std::string& text = Text(SizeArg(state));
  std::string out(EncodedLength(text), '\0');
  for (auto _ : state) {
    out.clear();
    TextEncoder encoder;
    encoder.Feed(text, out);
    encoder.Finish(out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, text.size());
}

void BM_DecodeCodes(benchmark::State& state) {
  const std::string& notation = Notation(SizeArg(state));
  for (auto _ : state) {
    std::string text = DecodeCodes(notation);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state, notation.size());
}

// As the command-line filter decodes: fixed chunks into a reused output.
void BM_DecodeStreamed(benchmark::State& state) {
  const std::string& notation = Notation(SizeArg(state));
  std::string out;
  out.reserve(CodeDecoder::MaxOutput(kStreamChunk));
  for (auto _ : state) {
    CodeDecoder decoder;
    for (std::size_t at = 0; at < notation.size(); at += kStreamChunk) {
      out.clear();
      decoder.Feed(std::string_view(notation).substr(at, kStreamChunk), out);
      benchmark::DoNotOptimize(out.data());
    }
    out.clear();
    decoder.Finish(out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, notation.size());
}

void BM_DecodeHostile(benchmark::State& state) {
  const std::string& notation = Hostile(SizeArg(state));
  for (auto _ : state) {
    std::string text = DecodeCodes(notation);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state, notation.size());
}

// The slower pass that tells what a decode passed over: every field handed
// to a sink that keeps nothing, in the command-line filter's chunks.
class CountFields final : public FieldSink {
 public:
  void OnField(const FieldReading& field) override { codes += field.code; }
  void OnPlainFields(std::string_view run) override { codes += run.size(); }
  std::size_t codes = 0;
};

void WalkFields(benchmark::State& state, const std::string& notation) {
  for (auto _ : state) {
    CountFields sink;
    FieldWalker walker(sink);
    for (std::size_t at = 0; at < notation.size(); at += kStreamChunk) {
      walker.Feed(std::string_view(notation).substr(at, kStreamChunk));
    }
    walker.Finish();
    benchmark::DoNotOptimize(sink.codes);
  }
  SetBytes(state, notation.size());
}

void BM_WalkFields(benchmark::State& state) { WalkFields(state, Notation(SizeArg(state))); }
void BM_WalkFieldsHostile(benchmark::State& state) { WalkFields(state, Hostile(SizeArg(state))); }
void BM_WalkFieldsProse(benchmark::State& state) {
  WalkFields(state, ProseNotation(SizeArg(state)));
}

// memcpy of the notation (the encoder's output, the decoder's input) into a
// buffer that was written before, so no page is faulted in while timed.
void BM_MemcpyTouched(benchmark::State& state) {
  const std::string& notation = Notation(SizeArg(state));
  const auto target = std::make_unique<char[]>(notation.size());
  for (auto _ : state) {
    std::memcpy(target.get(), notation.data(), notation.size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  SetBytes(state, notation.size());
}

// memcpy into a buffer allocated for the copy, page faults included, as
// EncodeText's result is.
void BM_MemcpyFresh(benchmark::State& state) {
  const std::string& notation = Notation(SizeArg(state));
  for (auto _ : state) {
    const auto target = std::make_unique_for_overwrite<char[]>(notation.size());
    std::memcpy(target.get(), notation.data(), notation.size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  SetBytes(state, notation.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(4 << 10)->Arg(32 << 10)->Arg(16 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EncodeText)->Apply(Sizes);
BENCHMARK(BM_EncodeTouched)->Apply(Sizes);
BENCHMARK(BM_EncodeTouchedString)->Apply(Sizes);
BENCHMARK(BM_DecodeCodes)->Apply(Sizes);
BENCHMARK(BM_DecodeStreamed)->Apply(Sizes);
BENCHMARK(BM_DecodeHostile)->Apply(Sizes);
BENCHMARK(BM_WalkFields)->Apply(Sizes);
BENCHMARK(BM_WalkFieldsHostile)->Apply(Sizes);
BENCHMARK(BM_WalkFieldsProse)->Apply(Sizes);
BENCHMARK(BM_MemcpyTouched)->Apply(Sizes);
BENCHMARK(BM_MemcpyFresh)->Apply(Sizes);

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::cerr << "cannot write " << path << '\n';
  return static_cast<bool>(file);
}

int DumpData(const std::string& dir, std::size_t size) {
  const bool ok = WriteFile(dir + "/random.bin", Text(size)) &&
                  WriteFile(dir + "/notation.txt", Notation(size)) &&
                  WriteFile(dir + "/hostile.txt", Hostile(size)) &&
                  WriteFile(dir + "/prose.txt", ProseNotation(size));
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace glyphmill::bench

int main(int argc, char** argv) {
  std::string dump_dir;
  std::size_t dump_size = 64 << 20;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--dump-data=")) dump_dir = arg.substr(12);
    if (arg.starts_with("--dump-size=")) dump_size = std::strtoull(argv[i] + 12, nullptr, 10);
  }
  if (!dump_dir.empty()) return glyphmill::bench::DumpData(dump_dir, dump_size);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
