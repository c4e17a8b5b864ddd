// The scanner on hostile text: shapes that once cost time growing with the
// square of their size, each fed in 64 KiB pieces as glyphmill-cli does. A
// linear scan keeps the same MB/s at every size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/scan.h"

namespace {

struct Shape {
  const char* name;
  const char* file;       // its extension picks the language; .txt tries them all
  std::string_view unit;  // repeated to the size
};

constexpr Shape kShapes[] = {
    {"quotes_then_chr", "a.bas", "\"\"\"\"\"\"\"\" Chr(97)\n"},
    {"chr_open", "a.txt", "Chr("},
    {"entity_open", "a.txt", "&#"},
    {"new_byte_list", "a.cs", "new byte[] {1, "},
    {"char_cast", "a.ps1", "[char]"},
    {"from_char_code_open", "a.js", "String.fromCharCode("},
    {"open_parens", "a.txt", "("},
    {"bytes_open", "a.py", "bytes(["},
    {"quote_line", "a.bas", "\""},
    {"chr_chain_broken", "a.bas", "Chr(97) & Chr("},
    {"literal_joins", "a.txt", "\"a\" & "},
    {"chain_then_name", "a.bas", "Chr(97) & Chr(x) "},
    {"cast_then_variable", "a.ps1", "[char]97 + [char]$x "},
    {"found_chain", "a.bas", "x = Chr(104) & Chr(105) & \"!\"\n"},
    {"unclosed_string", "a.ps1", "$x = [char]97 + 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    // The prefilter's marks everywhere, and none at all.
    {"escapes_in_code", "a.py", "\\x41"},
    {"new_then_blanks", "a.cs", "new                             "},
    {"code_without_marks", "a.js",
     "  if (value.length > limit) { return format('%s: %d', name, count); } // ok\n"},
    {"code_with_marks", "a.py",
     "    data = text.encode('utf-8')  # bytes of the line\n    out.append(chr(c))\n"},
};

std::string Build(const Shape& shape, std::size_t size) {
  std::string text;
  text.reserve(size + shape.unit.size());
  if (std::string_view(shape.name) == "unclosed_string") {
    text = shape.unit;
    text.resize(size, 'a');
    return text;
  }
  if (std::string_view(shape.name) == "open_parens") {
    // A call holding parentheses nested to the whole size.
    text = "Chr(";
    text.append(size / 2, '(');
    text += "97";
    text.append(size / 2, ')');
    return text;
  }
  while (text.size() < size) text += shape.unit;
  text.resize(size);
  return text;
}

void Scan(benchmark::State& state, const Shape& shape) {
  const std::string text = Build(shape, static_cast<std::size_t>(state.range(0)));
  std::size_t reports = 0;
  for (auto _ : state) {
    glyphmill::notations::Scanner scanner(shape.file);
    const auto report = [&reports](const glyphmill::notations::FoundExpression& found) {
      reports += found.codes;
    };
    constexpr std::size_t kPiece = 65536;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      scanner.Feed(std::string_view(text).substr(at, kPiece), report);
    }
    scanner.Finish(report);
    benchmark::DoNotOptimize(reports);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(text.size())));
}

// Ordinary files, each scanned by a new Scanner in 32 KiB pieces as
// glyphmill-cli reads them: the scanner's own time over a tree, without the
// reading. GLYPHMILL_SCAN_FILES names a list of files, one a line (such as
// compare_scan's TREE.files); the first 256 MB of them are read once.
struct Files {
  std::vector<std::pair<std::string, std::string>> named;  // name, bytes
  std::size_t bytes = 0;
};

const Files& TreeFiles() {
  static const Files files = [] {
    Files f;
    const char* list = std::getenv("GLYPHMILL_SCAN_FILES");
    if (list == nullptr) return f;
    std::ifstream names(list);
    for (std::string name; std::getline(names, name) && f.bytes < (std::size_t{256} << 20);) {
      std::ifstream in(name, std::ios::binary | std::ios::ate);
      std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
      in.seekg(0);
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<std::size_t>(in.gcount()));
      f.bytes += bytes.size();
      f.named.emplace_back(std::move(name), std::move(bytes));
    }
    return f;
  }();
  return files;
}

void ScanFiles(benchmark::State& state) {
  const Files& files = TreeFiles();
  std::size_t reports = 0;
  const auto report = [&reports](const glyphmill::notations::FoundExpression& found) {
    reports += found.codes;
  };
  for (auto _ : state) {
    for (const auto& [name, bytes] : files.named) {
      glyphmill::notations::Scanner scanner(name);
      constexpr std::size_t kPiece = 32768;
      for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        scanner.Feed(std::string_view(bytes).substr(at, kPiece), report);
      }
      scanner.Finish(report);
    }
    benchmark::DoNotOptimize(reports);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(files.bytes));
}

const bool kRegistered = [] {
  if (std::getenv("GLYPHMILL_SCAN_FILES") != nullptr) {
    benchmark::RegisterBenchmark("ScanFiles", ScanFiles)->Unit(benchmark::kMillisecond);
  }
  for (const Shape& shape : kShapes) {
    benchmark::RegisterBenchmark((std::string("Scan/") + shape.name).c_str(), Scan, shape)
        ->Arg(64 << 10)
        ->Arg(1 << 20)
        ->Arg(16 << 20)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
