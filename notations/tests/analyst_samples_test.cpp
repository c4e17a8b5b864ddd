// How much of the analyst samples the scanner finds: every sample in
// analyst_samples/ is scanned and compared with analyst_samples/expected.tsv
// (one line per expected finding, "-" in the column for a line where nothing
// may be reported). The figures are printed per file and per language; the
// test fails when fewer are found, or more must-not lines are hit, than the
// figures below, which rise as the scanner improves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "glyphmill/notations/scan.h"

namespace glyphmill::notations {
namespace {

// Found with the right text on the right line, out of 133.
constexpr int kFoundAtLeast = 133;
// Findings on lines where nothing may be reported, out of 53 such lines.
constexpr int kMustNotHitsAtMost = 0;

struct Place {
  std::size_t line = 0;
  std::size_t column = 0;  // 0: nothing may be reported on the line
  std::string text;
};

struct Tally {
  int expected = 0;
  int found = 0;
  int missed = 0;
  int wrong = 0;          // a finding on the line, with another text
  int false_reports = 0;  // findings on no expected place, must-not lines included
  int must_not_hits = 0;
  int column_differs = 0;  // found, but starting elsewhere on the line

  void Add(const Tally& other) {
    expected += other.expected;
    found += other.found;
    missed += other.missed;
    wrong += other.wrong;
    false_reports += other.false_reports;
    must_not_hits += other.must_not_hits;
    column_differs += other.column_differs;
  }
};

const std::filesystem::path kFolder = GLYPHMILL_ANALYST_SAMPLES;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// \n \r \t \\ \" \xNN back to bytes; other bytes as they are.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'n') {
      out += '\n';
    } else if (next == 'r') {
      out += '\r';
    } else if (next == 't') {
      out += '\t';
    } else if (next == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += next;
    }
  }
  return out;
}

std::map<std::string, std::vector<Place>> ReadExpected() {
  std::map<std::string, std::vector<Place>> places;
  std::istringstream in(Read(kFolder / "expected.tsv"));
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(row);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    fields.resize(4);
    Place place;
    place.line = std::stoul(fields[1]);
    place.column = fields[2] == "-" ? 0 : std::stoul(fields[2]);
    place.text = Unescape(fields[3]);
    places[fields[0]].push_back(place);
  }
  return places;
}

// The finding's column in characters: UTF-8 lead bytes before it on its line.
std::size_t CharacterColumn(std::string_view source, const FoundExpression& found) {
  const std::size_t line_start = found.offset - (found.column - 1);
  std::size_t column = 1;
  for (std::size_t i = line_start; i < found.offset; ++i) {
    if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// Compares one file's findings with its places; notes what went wrong.
Tally Compare(const std::string& file, std::string_view source,
              const std::vector<FoundExpression>& findings, const std::vector<Place>& places,
              std::vector<std::string>* notes) {
  Tally tally;
  std::vector<bool> used(findings.size(), false);
  auto note = [&](std::size_t line, const std::string& what) {
    notes->push_back(file + ":" + std::to_string(line) + ": " + what);
  };
  auto unused_on_line = [&](std::size_t line, const std::string* text) -> int {
    for (std::size_t i = 0; i < findings.size(); ++i) {
      if (!used[i] && findings[i].line == line && (text == nullptr || findings[i].text == *text)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  for (const Place& place : places) {
    if (place.column == 0) continue;
    ++tally.expected;
    const int hit = unused_on_line(place.line, &place.text);
    if (hit >= 0) {
      used[static_cast<std::size_t>(hit)] = true;
      ++tally.found;
      const std::size_t column = CharacterColumn(source, findings[static_cast<std::size_t>(hit)]);
      if (column != place.column) {
        ++tally.column_differs;
        note(place.line,
             "column " + std::to_string(column) + ", expected " + std::to_string(place.column));
      }
    }
  }
  // Misses are told apart from wrong texts once every right text is matched.
  for (const Place& place : places) {
    if (place.column == 0) continue;
    bool matched = false;
    for (std::size_t i = 0; i < findings.size() && !matched; ++i) {
      matched = used[i] && findings[i].line == place.line && findings[i].text == place.text;
    }
    if (matched) continue;
    const int other = unused_on_line(place.line, nullptr);
    if (other >= 0) {
      used[static_cast<std::size_t>(other)] = true;
      ++tally.wrong;
      note(place.line, "wrong: \"" + EscapeForLine(findings[static_cast<std::size_t>(other)].text) +
                           "\", expected \"" + EscapeForLine(place.text) + "\"");
    } else {
      ++tally.missed;
      note(place.line, "missed: \"" + EscapeForLine(place.text) + "\"");
    }
  }
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (used[i]) continue;
    ++tally.false_reports;
    const bool must_not = std::any_of(places.begin(), places.end(), [&](const Place& place) {
      return place.column == 0 && place.line == findings[i].line;
    });
    if (must_not) ++tally.must_not_hits;
    note(findings[i].line, std::string(must_not ? "must not report" : "false report") + ": \"" +
                               EscapeForLine(findings[i].text) + "\"");
  }
  return tally;
}

std::string Row(const std::string& name, const Tally& t) {
  char row[160];
  std::snprintf(row, sizeof row, "%-22s %8d %6d %6d %6d %6d %8d %7d\n", name.c_str(), t.expected,
                t.found, t.missed, t.wrong, t.false_reports, t.must_not_hits, t.column_differs);
  return row;
}

TEST(AnalystSamples, FoundAndFalseReportsDoNotGetWorse) {
  const std::map<std::string, std::vector<Place>> expected = ReadExpected();
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
    const std::string name = entry.path().filename().string();
    if (name != "expected.tsv" && name != "README.md") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  for (const auto& [file, places] : expected) {
    EXPECT_TRUE(std::binary_search(files.begin(), files.end(), file)) << file << " is missing";
  }

  std::ostringstream table;
  std::vector<std::string> notes;
  std::map<std::string, Tally> by_language;
  Tally total;
  table << "file                   expected  found missed  wrong  false must-not column\n";
  for (const std::string& file : files) {
    const std::string source = Read(kFolder / file);
    const auto places = expected.find(file);
    const Tally tally =
        Compare(file, source, ScanText(source, file),
                places == expected.end() ? std::vector<Place>{} : places->second, &notes);
    table << Row(file, tally);
    by_language[std::filesystem::path(file).extension().string()].Add(tally);
    total.Add(tally);
  }
  table << "\n";
  for (const auto& [extension, tally] : by_language) table << Row(extension, tally);
  table << Row("all", total) << "\n";
  for (const std::string& note : notes) table << note << "\n";
  const double found_share = total.expected == 0 ? 0 : 100.0 * total.found / total.expected;
  const double false_per_dozen = 12.0 * total.false_reports / static_cast<double>(files.size());
  char figures[200];
  std::snprintf(figures, sizeof figures,
                "\nfound %d of %d (%.1f%%, target 95%%); false reports %d in %zu files "
                "(%.2f per dozen files, target 1)\n",
                total.found, total.expected, found_share, total.false_reports, files.size(),
                false_per_dozen);
  table << figures;
  std::cout << table.str();

  EXPECT_GE(total.found, kFoundAtLeast) << "fewer samples found than before";
  EXPECT_LE(total.must_not_hits, kMustNotHitsAtMost) << "more must-not lines reported than before";
}

}  // namespace
}  // namespace glyphmill::notations
