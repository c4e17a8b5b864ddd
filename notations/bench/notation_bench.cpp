// Encode and decode in every notation, and the scanner over source with no
// expression in it, in process.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"
#include "glyphmill/notations/scan.h"

namespace {

using glyphmill::notations::NotationId;

// Random bytes for byte notations; ASCII, one unit each, for the others.
std::string Text(NotationId id, std::size_t size) {
  std::mt19937 random(42);
  const bool bytes =
      glyphmill::notations::NotationUnits(id).front() == glyphmill::notations::Unit::kBytes;
  std::uniform_int_distribution<int> byte(bytes ? (id == NotationId::kChrDollar ? 9 : 0) : 0,
                                          bytes ? 255 : 127);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(byte(random));
  return text;
}

glyphmill::notations::EncodeOptions Options(NotationId id) {
  glyphmill::notations::EncodeOptions options;
  options.notation = id;
  return options;
}

void Encode(benchmark::State& state, NotationId id) {
  const std::string text = Text(id, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out = glyphmill::notations::Encode(text, Options(id));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(text.size())));
}

void Decode(benchmark::State& state, NotationId id) {
  const std::string notation =
      glyphmill::notations::Encode(Text(id, static_cast<std::size_t>(state.range(0))), Options(id));
  for (auto _ : state) {
    std::string out = glyphmill::notations::Decode(notation, id);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(notation.size())));
}

// As glyphmill-cli decodes: a Decoder fed 256 KiB at a time, which also
// counts lines and columns for its refusals, each piece's output written
// out (here: dropped) before the next.
void DecodeInPieces(benchmark::State& state, NotationId id) {
  const std::string notation =
      glyphmill::notations::Encode(Text(id, static_cast<std::size_t>(state.range(0))), Options(id));
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  std::string out;
  for (auto _ : state) {
    glyphmill::notations::Decoder decoder(id);
    for (std::size_t at = 0; at < notation.size(); at += kPiece) {
      out.clear();
      decoder.Feed(std::string_view(notation).substr(at, kPiece), out);
      benchmark::DoNotOptimize(out.data());
    }
    out.clear();
    decoder.Finish(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(notation.size())));
}

// Lines of ordinary code: calls, brackets and ampersands, no code expression.
std::string PlainSource(std::size_t size) {
  const std::string line =
      "    If Len(name) > 0 And Not IsNull(items(i)) Then result = Format(total, \"0.00\") & "
      "suffix  ' (note)\n";
  std::string source;
  while (source.size() < size) source += line;
  source.resize(size);
  return source;
}

void Scan(benchmark::State& state) {
  const std::string source = PlainSource(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(glyphmill::notations::ScanText(source, "module.bas").size());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(source.size())));
}

int Register() {
  for (const NotationId id : glyphmill::notations::AllNotations()) {
    const std::string name(glyphmill::notations::NotationName(id));
    benchmark::RegisterBenchmark(("Encode/" + name).c_str(), Encode, id)
        ->Arg(4096)
        ->Arg(1 << 20)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, id)
        ->Arg(4096)
        ->Arg(1 << 20)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("DecodeInPieces/" + name).c_str(), DecodeInPieces, id)
        ->Arg(4096)
        ->Arg(8 << 20)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Scan/plain", Scan)
      ->Arg(4096)
      ->Arg(1 << 22)
      ->Unit(benchmark::kMicrosecond);
  return 0;
}

const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
